import { useQuery } from '@tanstack/react-query';
import { Download } from 'lucide-react';
import { useState } from 'react';
import { api } from '../../api/bridge';
import type { InstanceView, ProjectDetail, VersionRow } from '../../api/generated';
import { textOf } from '../../i18n';
import { formatBytes, formatCount, formatDate, joinFacts } from '../../i18n/format';
import { installProject, useInstalling } from '../../stores/content';
import { loaderName, useSelectedInstance } from '../../stores/instances';
import { MINUTE_MS } from '../../stores/queryClient';
import { Button, Chip, EmptyState, Loaded, Tabs, Tag, VirtualList } from '../../ui';
import { fitsInstance } from '../discover/hits';
import { loaderTags } from '../discover/HitRow';
import { Markdown } from './Markdown';
import { ProjectHeader, ProjectRead } from './ProjectHeader';
import { ReleaseTag } from './ReleaseTag';

const VERSION_ROW_HEIGHT = 56;
const GAME_VERSIONS_SHOWN = 4;

function projectQuery(id: string) {
  return { queryKey: ['project', id], queryFn: () => api.project({ id }), staleTime: 5 * MINUTE_MS };
}

function installVersion(project: ProjectDetail, version: string | null, instance: InstanceView | undefined) {
  const { id, title } = project;
  installProject(id, () =>
    project.contentType === 'modpack'
      ? api.installModpack({ project: id, version, title })
      : api.installContent({ instance: instance!.id, project: id, version, title }),
  );
}

function Versions({ project, instance }: { project: ProjectDetail; instance: InstanceView | undefined }) {
  const chipShown = instance !== undefined && project.contentType !== 'modpack';
  const [onlyFits, setOnlyFits] = useState(true);
  const narrow = chipShown && onlyFits;
  const mc = narrow ? instance.mc : null;
  const loader =
    narrow && project.contentType === 'mod' && instance.loader.loader !== 'vanilla' ? instance.loader.loader : null;
  const versions = useQuery({
    queryKey: ['versions', project.id, mc, loader],
    queryFn: () => api.projectVersions({ id: project.id, mc, loader }),
    staleTime: 5 * MINUTE_MS,
  });
  const installing = useInstalling(project.id);
  const installed = instance?.content.find(({ projectId }) => projectId === project.id)?.versionId;
  const canInstall = project.contentType === 'modpack' || instance !== undefined;

  const row = (version: VersionRow) => (
    <div className="row version-row">
      <div className="row-text">
        <div className="row-title">
          <span className="truncate">{version.name}</span>
          <ReleaseTag type={version.versionType} />
        </div>
        <div className="hint truncate">
          {joinFacts(
            version.versionNumber,
            ...loaderTags(version.loaders),
            version.gameVersions.slice(-GAME_VERSIONS_SHOWN).join(', '),
            formatDate(version.datePublished),
            version.fileSize !== null && formatBytes(version.fileSize),
          )}
        </div>
      </div>
      <div className="row-actions">
        {version.id === installed ? (
          <Tag tone="ok">{textOf('act.installed')}</Tag>
        ) : (
          <Button
            size="small"
            disabled={installing || !canInstall}
            onClick={() => installVersion(project, version.id, instance)}
          >
            {textOf('act.install')}
          </Button>
        )}
      </div>
    </div>
  );

  return (
    <div className="stack">
      {chipShown && (
        <div className="cluster">
          <Chip on={onlyFits} onClick={() => setOnlyFits(!onlyFits)}>
            {textOf('proj.onlyFits', {
              name: instance.name,
              loader: loaderName(instance.loader.loader),
              mc: instance.mc,
            })}
          </Chip>
        </div>
      )}
      <Loaded query={versions}>
        {(rows) =>
          rows.length > 0 ? (
            <VirtualList
              className="version-list"
              label={textOf('proj.versions')}
              items={rows}
              rowHeight={VERSION_ROW_HEIGHT}
              keyOf={({ id }) => id}
              fit
            >
              {row}
            </VirtualList>
          ) : (
            <EmptyState icon={Download} title={textOf('proj.noVersions')} />
          )
        }
      </Loaded>
    </div>
  );
}

function InstallButton({ project, instance }: { project: ProjectDetail; instance: InstanceView | undefined }) {
  const installing = useInstalling(project.id);
  if (project.contentType === 'modpack') {
    return (
      <Button
        variant="primary"
        icon={Download}
        busy={installing}
        disabled={installing}
        onClick={() => installVersion(project, null, instance)}
      >
        {textOf('disc.newInstance')}
      </Button>
    );
  }
  if (instance?.content.some(({ projectId }) => projectId === project.id)) {
    return <Tag tone="ok">{textOf('act.installed')}</Tag>;
  }
  const fits = fitsInstance(
    project.contentType,
    [...project.loaders, ...project.categories],
    project.gameVersions,
    instance,
  );
  return (
    <Button
      variant="primary"
      icon={Download}
      busy={installing}
      disabled={!fits || installing}
      title={instance ? (fits ? undefined : textOf('disc.notFit')) : textOf('disc.noInstance')}
      onClick={() => installVersion(project, null, instance)}
    >
      {instance ? textOf('disc.installTo', { name: instance.name }) : textOf('act.install')}
    </Button>
  );
}

function Project({ project, onBack }: { project: ProjectDetail; onBack: () => void }) {
  const instance = useSelectedInstance();
  const [tab, setTab] = useState<'description' | 'versions'>('description');
  const facts = joinFacts(
    textOf(`disc.type.${project.contentType}`),
    ...loaderTags(project.loaders),
    textOf('disc.downloads', { n: formatCount(project.downloads) }),
    textOf('proj.followers', { n: formatCount(project.follows) }),
    textOf('proj.updated', { date: formatDate(project.dateModified) }),
  );
  return (
    <>
      <ProjectHeader
        title={project.title}
        source="modrinth"
        iconUrl={project.iconUrl}
        summary={project.description}
        facts={facts}
        onBack={onBack}
      >
        <InstallButton project={project} instance={instance} />
      </ProjectHeader>
      <Tabs
        label={project.title}
        tabs={[
          { id: 'description', label: textOf('proj.description') },
          { id: 'versions', label: textOf('proj.versions') },
        ]}
        current={tab}
        onChange={setTab}
      >
        {tab === 'description' ? (
          project.body.trim() ? (
            <Markdown text={project.body} />
          ) : (
            <p className="hint">{textOf('proj.noBody')}</p>
          )
        ) : (
          <Versions project={project} instance={instance} />
        )}
      </Tabs>
    </>
  );
}

export function ModrinthProject({ id, onBack }: { id: string; onBack: () => void }) {
  const project = useQuery(projectQuery(id));
  return (
    <ProjectRead query={project} onBack={onBack}>
      {(data) => <Project project={data} onBack={onBack} />}
    </ProjectRead>
  );
}
