import { useQuery } from '@tanstack/react-query';
import { ExternalLink, Plus, Puzzle, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { api } from '../../../api/bridge';
import type { InstalledPlugin, PluginHit, ServerView } from '../../../api/generated';
import { textOf } from '../../../i18n';
import { formatCount, joinFacts } from '../../../i18n/format';
import { invalidate } from '../../../stores/queryClient';
import { startJob, useJobFinished } from '../../../stores/tasks';
import { toastFailure } from '../../../stores/toasts';
import {
  Button,
  Chips,
  ConfirmDialog,
  EmptyState,
  ErrorPanel,
  Loaded,
  Row,
  SearchField,
  Spinner,
  Tag,
  Thumb,
} from '../../../ui';
import { SourceBadge } from '../../discover/SourceBadge';
import { hostPluginsQuery } from './queries';

const SOURCES = [
  { value: 'hangar', label: 'Hangar' },
  { value: 'modrinth', label: 'Modrinth' },
  { value: 'spiget', label: 'Spigot' },
  { value: 'polymart', label: 'Polymart' },
];

const openPage = (url: string) => toastFailure(api.openExternal({ url }));

function whyKey(why: string | null) {
  if (why === 'premium') return 'host.pluginWhy.premium';
  if (why === 'sign_in_at_source') return 'host.pluginWhy.sign_in_at_source';
  return 'host.pluginWhy.external';
}

export function ServerPlugins({ server }: { server: ServerView }) {
  const { id } = server;
  const installed = useQuery(hostPluginsQuery(id));
  const [source, setSource] = useState<string>('hangar');
  const [query, setQuery] = useState('');
  const [asked, setAsked] = useState<{ source: string; q: string } | null>(null);
  const hits = useQuery({
    queryKey: ['hostPluginSearch', id, asked?.source, asked?.q],
    queryFn: () => api.hostPluginSearch({ id, source: asked?.source ?? source, q: asked?.q ?? '' }),
    enabled: asked !== null,
    staleTime: 60_000,
    retry: false,
  });
  // Held apart from the list, which is read again every few seconds under the dialog.
  const [removing, setRemoving] = useState<InstalledPlugin>();
  useJobFinished((job) => {
    if (job.kind === 'content') void invalidate(['hostPlugins', id], ['hostList']);
  });
  const search = () => setAsked({ source, q: query.trim() });
  const add = (hit: PluginHit) => startJob(() => api.hostPluginInstall({ id, hit }));

  return (
    <div className="stack">
      <section className="stack" aria-label={textOf('host.pluginsHave')}>
        <h3 className="host-heading">{textOf('host.pluginsHave')}</h3>
        <Loaded query={installed}>
          {(plugins) =>
            plugins.length === 0 ? (
              <p className="hint">{textOf('host.pluginsEmpty')}</p>
            ) : (
              <div className="list">
                {plugins.map((plugin) => (
                  <Row
                    key={plugin.file}
                    picture={<Thumb name={plugin.name} size={32} />}
                    title={plugin.name}
                    tags={
                      plugin.source === 'local' ? (
                        <Tag>{textOf('host.pluginLocal')}</Tag>
                      ) : (
                        <SourceBadge source={plugin.source} />
                      )
                    }
                    detail={joinFacts(plugin.file, plugin.version)}
                  >
                    {plugin.pageUrl && (
                      <Button size="small" icon={ExternalLink} onClick={() => openPage(plugin.pageUrl ?? '')}>
                        {textOf('host.page')}
                      </Button>
                    )}
                    <Button
                      size="small"
                      icon={Trash2}
                      variant="danger"
                      aria-label={textOf('host.pluginRemove', { name: plugin.name })}
                      onClick={() => setRemoving(plugin)}
                    >
                      {textOf('act.remove')}
                    </Button>
                  </Row>
                ))}
              </div>
            )
          }
        </Loaded>
        {removing && (
          <ConfirmDialog
            title={textOf('host.pluginRemoveTitle', { name: removing.name })}
            confirmLabel={textOf('act.remove')}
            danger
            onConfirm={() =>
              api
                .hostPluginRemove({ id, file: removing.file })
                .then(() => invalidate(['hostPlugins', id], ['hostList']))
            }
            onClose={() => setRemoving(undefined)}
          >
            <p>{textOf('host.pluginRemoveBody', { file: removing.file })}</p>
          </ConfirmDialog>
        )}
      </section>
      <h3 className="host-heading">{textOf('host.findPlugins')}</h3>
      <Chips
        label={textOf('host.pluginSource')}
        options={SOURCES}
        value={source}
        onChange={(next) => {
          setSource(next);
          if (asked) setAsked({ source: next, q: asked.q });
        }}
      />
      {/* The dialog is a form already: Enter here searches, and does not submit the dialog. */}
      <div
        className="cluster host-command"
        onKeyDown={(event) => {
          if (event.key !== 'Enter') return;
          event.preventDefault();
          search();
        }}
      >
        <SearchField label={textOf('host.pluginSearch')} value={query} onChange={setQuery} />
        <Button onClick={search}>{textOf('host.pluginFind')}</Button>
      </div>
      {hits.isFetching && <Spinner />}
      {hits.error && <ErrorPanel error={hits.error} compact />}
      {hits.data?.length === 0 && (
        <EmptyState icon={Puzzle} title={textOf('host.pluginsNoHits')} body={textOf('host.pluginsNoHitsBody')} />
      )}
      {hits.data && hits.data.length > 0 && (
        <div className="list">
          {hits.data.map((hit) => (
            <Row
              key={`${hit.source}:${hit.id}`}
              picture={<Thumb src={hit.icon} name={hit.name} size={32} />}
              title={hit.name}
              tags={<SourceBadge source={hit.source} />}
              detail={joinFacts(hit.summary, `↓ ${formatCount(hit.downloads)}`)}
            >
              {hit.installable ? (
                <Button size="small" icon={Plus} onClick={() => add(hit)}>
                  {textOf('host.pluginAdd')}
                </Button>
              ) : (
                <Button
                  size="small"
                  icon={ExternalLink}
                  title={textOf(whyKey(hit.why))}
                  onClick={() => openPage(hit.pageUrl)}
                >
                  {textOf('host.openPage')}
                </Button>
              )}
            </Row>
          ))}
        </div>
      )}
    </div>
  );
}
