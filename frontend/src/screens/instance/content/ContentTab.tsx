import { useQuery } from '@tanstack/react-query';
import { PackageOpen, Plus, RefreshCw, SearchX } from 'lucide-react';
import { useEffect, useState } from 'react';
import { api, useEvent } from '../../../api/bridge';
import { ignoreFailure } from '../../../api/errors';
import type { ContentKind, ContentRow, InstanceView, UpdateVersion } from '../../../api/generated';
import { countText, inSentence, textOf } from '../../../i18n';
import { contentQuery, updateContent, updatesQuery, wikiQuery } from '../../../stores/content';
import { manualDownloadsQuery, openManualDownloads } from '../../../stores/manualDownloads';
import { invalidate } from '../../../stores/queryClient';
import { go } from '../../../stores/route';
import { useActiveJob } from '../../../stores/tasks';
import { Button, Chips, EmptyState, Loaded, Note, SearchField, VirtualList } from '../../../ui';
import { CrashPanel } from '../crash/CrashPanel';
import { ContentItem } from './ContentItem';
import './content.css';

const ROW_HEIGHT = 56;
const KINDS = [
  { kind: 'mods', type: 'mod' },
  { kind: 'resourcepacks', type: 'resourcePack' },
  { kind: 'shaders', type: 'shader' },
  { kind: 'datapacks', type: 'dataPack' },
] as const satisfies { kind: string; type: ContentKind }[];
type Kind = (typeof KINDS)[number]['kind'];

const nameOf = (row: ContentRow) => row.title ?? row.fileName;

/** Follows changes to the instance's folders while the tab is shown. */
function useContentWatch(id: string) {
  useEffect(() => {
    ignoreFailure(api.watchContent({ id }));
    return () => ignoreFailure(api.unwatchContent({ id }));
  }, [id]);
  useEvent('q7-content-changed', (changed) => {
    if (changed === id) void invalidate(['content', id], ['cfmanual', id]);
  });
}

function ManualDownloadsNote({ instance, contentTime }: { instance: InstanceView; contentTime: number }) {
  const waiting = useQuery(manualDownloadsQuery(instance.id, contentTime)).data ?? [];
  if (waiting.length === 0) return null;
  return (
    <Note
      tone="warn"
      actions={
        <Button size="small" onClick={() => openManualDownloads(instance.id)}>
          {textOf('cfm.resume')}
        </Button>
      }
    >
      {countText('cfm.pending', waiting.length)}
    </Note>
  );
}

function UpdateAll({ instance, updates, checking }: { instance: InstanceView; updates: number; checking: boolean }) {
  const job = useActiveJob(instance.id);
  const label = checking
    ? textOf('content.checking')
    : updates > 0
      ? textOf('content.updateAll', { n: updates })
      : textOf('content.upToDate');
  return (
    <Button
      icon={RefreshCw}
      size="small"
      variant={updates > 0 ? 'primary' : 'default'}
      busy={checking || job?.kind === 'update'}
      disabled={updates === 0 || job?.kind === 'update'}
      onClick={() => updateContent(instance.id, instance.name, null)}
    >
      {label}
    </Button>
  );
}

function ContentList({ instance, rows }: { instance: InstanceView; rows: ContentRow[] }) {
  const [filter, setFilter] = useState('');
  const updates = useQuery(updatesQuery(instance.id));
  const mods = rows.filter((row) => row.contentType === 'mod').length;
  const wiki = useQuery(wikiQuery(instance.id, mods)).data ?? {};
  const ofKind = (kind: Kind) =>
    rows.filter((row) => row.contentType === KINDS.find((each) => each.kind === kind)!.type);
  // The list opens on the first kind that has something; after that the player's choice holds.
  const [kind, setKind] = useState<Kind>(() => KINDS.find((each) => ofKind(each.kind).length > 0)?.kind ?? 'mods');

  const wanted = filter.trim().toLowerCase();
  const shown = ofKind(kind)
    .filter((row) => nameOf(row).toLowerCase().includes(wanted))
    .sort((a, b) => nameOf(a).localeCompare(nameOf(b)));
  const newer: Record<string, UpdateVersion> = updates.data ?? {};

  return (
    <>
      <div className="content-controls">
        <Chips
          label={textOf('content.kinds')}
          options={KINDS.map((each) => ({
            value: each.kind,
            label: textOf(`content.${each.kind}`),
            count: ofKind(each.kind).length,
          }))}
          value={kind}
          onChange={setKind}
        />
        <div className="cluster">
          <SearchField
            className="content-filter"
            label={textOf('content.filter')}
            value={filter}
            onChange={setFilter}
          />
          <span className="grow" />
          <UpdateAll instance={instance} updates={Object.keys(newer).length} checking={updates.isFetching} />
          <Button icon={Plus} size="small" onClick={() => go({ s: 'discover' })}>
            {textOf('content.add')}
          </Button>
        </div>
      </div>
      {shown.length > 0 ? (
        <VirtualList
          className="content-list"
          label={textOf('content.list')}
          items={shown}
          rowHeight={ROW_HEIGHT}
          fit
          keyOf={({ file }) => file}
        >
          {(row) => <ContentItem instance={instance} row={row} update={newer[row.sha1]} wiki={wiki[row.file]?.url} />}
        </VirtualList>
      ) : wanted ? (
        <EmptyState icon={SearchX} title={textOf('content.noMatch', { q: filter.trim() })} />
      ) : (
        <EmptyState
          icon={PackageOpen}
          title={textOf('content.empty', { kind: inSentence(textOf(`content.${kind}`)) })}
          body={textOf('content.emptyBody')}
        >
          <Button variant="primary" icon={Plus} onClick={() => go({ s: 'discover' })}>
            {textOf('content.add')}
          </Button>
        </EmptyState>
      )}
    </>
  );
}

export function ContentTab({ instance }: { instance: InstanceView }) {
  const rows = useQuery(contentQuery(instance.id));
  useContentWatch(instance.id);
  return (
    <div className="content-tab">
      {instance.loader.loader === 'vanilla' && <Note>{textOf('content.vanillaNote')}</Note>}
      <ManualDownloadsNote instance={instance} contentTime={rows.dataUpdatedAt} />
      <Loaded query={rows}>{(data) => <ContentList instance={instance} rows={data} />}</Loaded>
      <CrashPanel instance={instance} />
    </div>
  );
}
