import { useQuery } from '@tanstack/react-query';
import { Download, ExternalLink } from 'lucide-react';
import { api } from '../../api/bridge';
import type { HubFileView, HubProjectView, InstanceView } from '../../api/generated';
import { textOf } from '../../i18n';
import { formatBytes, formatCount, formatDate, joinFacts } from '../../i18n/format';
import { installProject, useInstalling } from '../../stores/content';
import { instanceTag, useSelectedInstance } from '../../stores/instances';
import { toastFailure } from '../../stores/toasts';
import { Button, EmptyState, Note, Panel, Row, Tag } from '../../ui';
import { loaderTags, versionRange } from '../discover/HitRow';
import { ProjectHeader, ProjectRead } from '../project/ProjectHeader';
import { openCatalogAction } from './actionDialog';
import { catalogHostLabel, catalogProjectQuery, contentKindOf, holdsEntry, kindName } from './catalog';

const GAME_VERSIONS_SHOWN = 4;

function install({ item }: HubProjectView, instance: InstanceView, md5: string) {
  installProject(item.id, () =>
    api.installHub({ instance: instance.id, id: item.id, md5, title: item.title, withIris: false }),
  );
}

function fileTag(file: HubFileView) {
  if (file.verified && !file.versionNotVerified) return <Tag tone="ok">{textOf('hub.verified')}</Tag>;
  if (file.install) return <Tag tone="warn">{textOf('hub.notVerifiedTag')}</Tag>;
  return <Tag>{textOf('hub.openOnly')}</Tag>;
}

function Files({ view, instance }: { view: HubProjectView; instance: InstanceView | undefined }) {
  const installing = useInstalling(view.item.id);
  const installed = instance?.content.find(({ projectId }) => projectId === view.item.id)?.versionId;
  if (view.files.length === 0) return <EmptyState icon={Download} title={textOf('hub.noFiles')} />;
  return (
    <Panel title={textOf('hub.files', { n: view.files.length })}>
      {view.files.map((file) => (
        <Row
          key={file.md5}
          className="catalog-file"
          title={<span className="mono">{file.name}</span>}
          tags={
            <>
              {fileTag(file)}
              {file.fits && instance && (
                <Tag tone="accent">{textOf('hub.fitsTag', { tag: instanceTag(instance) })}</Tag>
              )}
            </>
          }
          detail={joinFacts(
            ...loaderTags(file.loaders),
            file.mc.slice(-GAME_VERSIONS_SHOWN).join(', '),
            file.version ?? file.label,
            file.size !== null && formatBytes(file.size),
          )}
        >
          {file.md5 === installed ? (
            <Tag tone="ok">{textOf('act.installed')}</Tag>
          ) : (
            file.md5 === view.pick?.md5 &&
            instance && (
              <Button size="small" disabled={installing} onClick={() => install(view, instance, file.md5)}>
                {textOf('act.install')}
              </Button>
            )
          )}
        </Row>
      ))}
    </Panel>
  );
}

function Actions({ view, instance }: { view: HubProjectView; instance: InstanceView | undefined }) {
  const { item, pick } = view;
  const installing = useInstalling(item.id);
  const url = item.sourceUrl;
  const kind = contentKindOf(item.kind);
  const installed = holdsEntry(instance, item.id);
  const why =
    kind === 'modpack'
      ? textOf('hub.modpackOpen')
      : kind === 'world'
        ? textOf('hub.mapOpen')
        : instance
          ? textOf('hub.noFit', { inst: instance.name, tag: instanceTag(instance) })
          : textOf('disc.noInstance');
  return (
    <div className="stack">
      <div className="cluster">
        {url && (
          <Button icon={ExternalLink} onClick={() => toastFailure(api.openKvn({ url }))}>
            {textOf('hub.openOnKvn')}
          </Button>
        )}
        {installed ? (
          <Tag tone="ok">{textOf('act.installed')}</Tag>
        ) : (
          pick &&
          instance && (
            <Button
              variant="primary"
              icon={Download}
              busy={installing}
              disabled={installing}
              onClick={() =>
                // A shader pack is confirmed first: it may need its loader alongside.
                kind === 'shader' ? openCatalogAction(item) : install(view, instance, pick.md5)
              }
            >
              {textOf(installing ? 'act.installing' : 'disc.installTo', { name: instance.name })}
            </Button>
          )
        )}
      </div>
      {!installed && !pick && <Note tone="warn">{why}</Note>}
      {pick?.trust === 'notVerified' && <Note tone="warn">{textOf('hub.versionNotVerified')}</Note>}
      {pick?.trust === 'modrinthHash' && <Note>{textOf('hub.verifiedByModrinth')}</Note>}
    </div>
  );
}

/** An entry of the maker's catalog with its files, and which of them the selected instance would take. */
export function CatalogProject({ id, onBack }: { id: string; onBack: () => void }) {
  const instance = useSelectedInstance();
  const query = useQuery(catalogProjectQuery(id, instance?.id ?? null));
  return (
    <ProjectRead query={query} onBack={onBack}>
      {(view) => {
        const { item } = view;
        const facts = joinFacts(
          kindName(item.kind),
          ...loaderTags(item.loaders),
          versionRange(item.mc),
          item.pop !== null && textOf('disc.hubDownloads', { n: formatCount(item.pop) }),
          item.updated && textOf('proj.updated', { date: formatDate(item.updated) }),
          catalogHostLabel(item),
        );
        return (
          <div className="stack">
            <ProjectHeader
              title={item.title}
              source="hubkvn"
              iconUrl={item.thumb || null}
              summary={item.summary}
              facts={facts}
              onBack={onBack}
            />
            <Actions view={view} instance={instance} />
            <Files view={view} instance={instance} />
          </div>
        );
      }}
    </ProjectRead>
  );
}
