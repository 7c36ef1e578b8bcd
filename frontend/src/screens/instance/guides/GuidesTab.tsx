import { useQuery } from '@tanstack/react-query';
import { BookOpen, SearchX } from 'lucide-react';
import { useState } from 'react';
import { api } from '../../../api/bridge';
import type { InstanceView, LookupEntry, LookupInstance, LookupMod } from '../../../api/generated';
import { countText, textOf } from '../../../i18n';
import { formatCount } from '../../../i18n/format';
import { contentQuery } from '../../../stores/content';
import { toastFailure } from '../../../stores/toasts';
import { Button, Chips, EmptyState, SearchField, Thumb, useDebounced } from '../../../ui';
import { EntryDialog } from './EntryDialog';
import { entryCount, GAME_MODID, hasPages, lookupQuery, lookupSearchQuery, pictureOf, someNames } from './guides';
import './guides.css';
import { CatalogLoaded } from '../../catalog/CatalogLoaded';

const SEARCH_PAUSE_MS = 280;

interface Guide {
  modid: string;
  name: string;
  data: LookupMod;
}

function guidesOf(lookup: LookupInstance): Guide[] {
  const guides: Guide[] = lookup.mods.map(({ modid, name, data }) => ({ modid, name, data }));
  if (lookup.vanilla && lookup.vanilla.sections.length > 0) {
    guides.push({ modid: GAME_MODID, name: textOf('lk.vanilla'), data: lookup.vanilla });
  }
  return guides;
}

function EntryCard({ entry, onOpen }: { entry: LookupEntry; onOpen: (id: string) => void }) {
  return (
    <button type="button" className="guide-entry" onClick={() => onOpen(entry.id)}>
      <Thumb src={pictureOf(entry)} name={entry.title} size={32} />
      <span className="stack tight grow">
        <span className="truncate">{entry.title}</span>
        {entry.summary && (
          <span className="hint truncate">
            <bdi>{entry.summary}</bdi>
          </span>
        )}
      </span>
    </button>
  );
}

function Entries({ entries, onOpen }: { entries: LookupEntry[]; onOpen: (id: string) => void }) {
  return (
    <div className="guide-entries">
      {entries.map((entry) => (
        <EntryCard key={entry.id} entry={entry} onOpen={onOpen} />
      ))}
    </div>
  );
}

function Sections({
  guide,
  onKind,
  onOpen,
}: {
  guide: Guide;
  onKind: (kind: string) => void;
  onOpen: (id: string) => void;
}) {
  return (
    <>
      {guide.data.sections.map((section) => (
        <section key={section.kind} className="stack tight">
          <h4 className="guide-section-title">
            {section.label} <span className="hint">{formatCount(section.count)}</span>
          </h4>
          <Entries entries={section.top} onOpen={onOpen} />
          {section.count > section.top.length && (
            <Button size="small" variant="ghost" onClick={() => onKind(section.kind)}>
              {textOf('lk.seeAll')}
            </Button>
          )}
        </section>
      ))}
    </>
  );
}

function Found({
  guide,
  q,
  kind,
  onOpen,
}: {
  guide: Guide;
  q: string;
  kind: string | null;
  onOpen: (id: string) => void;
}) {
  const [page, setPage] = useState(1);
  const found = useQuery(lookupSearchQuery({ modid: guide.modid, q, kind, page }));
  const section = guide.data.sections.find((each) => each.kind === kind);
  return (
    <CatalogLoaded query={found}>
      {({ hits, total, limit }) =>
        hits.length === 0 ? (
          <EmptyState icon={SearchX} title={textOf('lk.noHits')} />
        ) : (
          <div className="stack">
            <div className="cluster">
              <span className="hint">{textOf('lk.hits', { n: formatCount(total) })}</span>
              {section?.url && (
                <Button size="small" variant="ghost" onClick={() => toastFailure(api.openKvn({ url: section.url }))}>
                  {textOf('lk.sectionOnKvn', { label: section.label })}
                </Button>
              )}
            </div>
            <Entries entries={hits} onOpen={onOpen} />
            {hasPages(page, limit, total) && (
              <div className="cluster guide-pages">
                <Button size="small" disabled={page <= 1} onClick={() => setPage(page - 1)}>
                  {textOf('lk.prev')}
                </Button>
                <span className="hint">{textOf('lk.page', { n: page })}</span>
                <Button size="small" disabled={page * limit >= total} onClick={() => setPage(page + 1)}>
                  {textOf('lk.next')}
                </Button>
              </div>
            )}
          </div>
        )
      }
    </CatalogLoaded>
  );
}

function GuidePanel({ guide }: { guide: Guide }) {
  const [typed, setTyped] = useState('');
  const [kind, setKind] = useState('');
  const [open, setOpen] = useState<string | null>(null);
  const q = useDebounced(typed.trim(), SEARCH_PAUSE_MS);
  const { sections, wiki } = guide.data;
  const searching = q !== '' || kind !== '';

  return (
    <div className="guide-panel stack">
      <header className="cluster">
        <div className="stack tight grow">
          <h3>{guide.name}</h3>
          <span className="hint">
            {sections.length > 0 ? countText('lk.sub', sections.length) : textOf('lk.onlyWiki')}
          </span>
        </div>
        {wiki && (
          <Button size="small" icon={BookOpen} onClick={() => toastFailure(api.openKvn({ url: wiki.url }))}>
            {textOf('lk.wiki')}
          </Button>
        )}
      </header>
      {sections.length > 0 && (
        <>
          <SearchField label={textOf('lk.search', { name: guide.name })} value={typed} onChange={setTyped} />
          <Chips
            label={textOf('lk.kinds')}
            options={[
              { value: '', label: textOf('lk.all') },
              ...sections.map((section) => ({ value: section.kind, label: section.label, count: section.count })),
            ]}
            value={kind}
            onChange={setKind}
          />
        </>
      )}
      {searching ? (
        <Found key={`${q}\n${kind}`} guide={guide} q={q} kind={kind || null} onOpen={setOpen} />
      ) : (
        <Sections guide={guide} onKind={setKind} onOpen={setOpen} />
      )}
      {open && <EntryDialog id={open} onClose={() => setOpen(null)} />}
    </div>
  );
}

function Guides({ lookup }: { lookup: LookupInstance }) {
  const guides = guidesOf(lookup);
  const [chosen, setChosen] = useState<string | null>(null);
  const guide = guides.find(({ modid }) => modid === chosen) ?? guides[0];
  const without = lookup.without.length > 0 && (
    <p className="hint">{textOf('lk.without', { n: lookup.without.length, names: someNames(lookup.without) })}</p>
  );

  if (!guide) {
    const hasMods = lookup.modsTotal > 0;
    return (
      <>
        <EmptyState
          icon={BookOpen}
          title={textOf(hasMods ? 'lk.emptyTitle' : 'lk.emptyVanillaTitle')}
          body={textOf(hasMods ? 'lk.emptyBody' : 'lk.emptyVanillaBody', { n: lookup.modsTotal })}
        />
        {without}
      </>
    );
  }
  return (
    <div className="guides">
      <nav className="guide-list" aria-label={textOf('lk.mods')}>
        {guides.map(({ modid, name, data }) => (
          <button
            key={modid}
            type="button"
            className="guide-mod"
            aria-current={modid === guide.modid}
            onClick={() => setChosen(modid)}
          >
            <span className="truncate grow">{name}</span>
            <span className="hint">
              {data.sections.length > 0 ? formatCount(entryCount(data)) : textOf('lk.wikiOnly')}
            </span>
          </button>
        ))}
        {without}
      </nav>
      <GuidePanel key={guide.modid} guide={guide} />
    </div>
  );
}

export function GuidesTab({ instance }: { instance: InstanceView }) {
  const count = useQuery(contentQuery(instance.id)).data?.length ?? 0;
  const lookup = useQuery(lookupQuery(instance.id, count));
  return <CatalogLoaded query={lookup}>{(data) => <Guides lookup={data} />}</CatalogLoaded>;
}
