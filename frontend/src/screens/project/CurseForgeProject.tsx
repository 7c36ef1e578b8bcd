import { useQuery } from '@tanstack/react-query';
import { Download, ExternalLink } from 'lucide-react';
import { api } from '../../api/bridge';
import type { CfFileRow, CfProjectFiles, InstanceView } from '../../api/generated';
import { countText, textOf } from '../../i18n';
import { formatBytes, formatCount, formatDate, joinFacts } from '../../i18n/format';
import { installProject, useInstalling } from '../../stores/content';
import { instanceTag, loaderName, useSelectedInstance } from '../../stores/instances';
import { MINUTE_MS } from '../../stores/queryClient';
import { toastFailure } from '../../stores/toasts';
import { Button, Note, Panel, Row, Tag } from '../../ui';
import { loaderTags, versionRange } from '../discover/HitRow';
import { ProjectHeader, ProjectRead } from './ProjectHeader';
import { ReleaseTag } from './ReleaseTag';

const GAME_VERSIONS_SHOWN = 4;

function install(project: CfProjectFiles, number: number, file: number | null, instance: InstanceView | undefined) {
  const { title } = project;
  installProject(`cf:${number}`, () =>
    project.contentType === 'modpack'
      ? api.installCfModpack({ id: number, file, title })
      : api.installMerged({ instance: instance!.id, title, cf: number, mr: null, hub: null, file, withIris: false }),
  );
}

function FileRow({
  project,
  number,
  file,
  instance,
}: {
  project: CfProjectFiles;
  number: number;
  file: CfFileRow;
  instance?: InstanceView;
}) {
  const installing = useInstalling(`cf:${number}`);
  const offered = project.contentType === 'modpack' || (file.fits && instance !== undefined);
  return (
    <Row
      title={<span className="mono">{file.name}</span>}
      tags={
        <>
          <ReleaseTag type={file.releaseType} />
          {file.fits && instance && <Tag tone="accent">{textOf('hub.fitsTag', { tag: instanceTag(instance) })}</Tag>}
          {file.blocked && (
            <Tag tone="warn" title={textOf('cfp.blockedHint')}>
              {textOf('cfp.blockedTag')}
            </Tag>
          )}
        </>
      }
      detail={joinFacts(
        ...file.loaders.map((loader) => loaderName(loader)),
        file.mc.slice(-GAME_VERSIONS_SHOWN).join(', '),
        formatDate(file.date),
        formatBytes(file.size),
      )}
    >
      {offered && (
        <Button size="small" disabled={installing} onClick={() => install(project, number, file.id, instance)}>
          {textOf('act.install')}
        </Button>
      )}
    </Row>
  );
}

function Project({ project, number, onBack }: { project: CfProjectFiles; number: number; onBack: () => void }) {
  const instance = useSelectedInstance();
  const installing = useInstalling(`cf:${number}`);
  const installed = instance?.content.some(
    ({ source, projectId }) => source === 'curseForge' && projectId === String(number),
  );
  const facts = joinFacts(
    textOf(`disc.type.${project.contentType}`),
    ...loaderTags(project.categories),
    versionRange(project.versions),
    textOf('disc.downloads', { n: formatCount(project.downloads) }),
    project.dateModified && textOf('proj.updated', { date: formatDate(project.dateModified) }),
  );
  const url = project.websiteUrl;
  return (
    <>
      <ProjectHeader
        title={project.title}
        source="curseforge"
        iconUrl={project.iconUrl}
        summary={project.description}
        facts={facts}
        onBack={onBack}
      >
        {url && (
          <Button icon={ExternalLink} onClick={() => toastFailure(api.cfOpenPage({ url }))}>
            {textOf('disc.viewOnCf')}
          </Button>
        )}
        {project.contentType === 'modpack' ? (
          <Button
            variant="primary"
            icon={Download}
            busy={installing}
            disabled={installing}
            onClick={() => install(project, number, null, instance)}
          >
            {textOf('disc.newInstance')}
          </Button>
        ) : installed ? (
          <Tag tone="ok">{textOf('act.installed')}</Tag>
        ) : (
          project.pick !== null &&
          instance && (
            <Button
              variant="primary"
              icon={Download}
              busy={installing}
              disabled={installing}
              onClick={() => install(project, number, null, instance)}
            >
              {textOf('disc.installTo', { name: instance.name })}
            </Button>
          )
        )}
      </ProjectHeader>
      {project.pick === null && instance && project.contentType !== 'modpack' && (
        <Note tone="warn">{textOf('cfp.noFit', { inst: instance.name, tag: instanceTag(instance) })}</Note>
      )}
      <Panel title={countText('cfp.files', project.files.length)}>
        {project.files.map((file) => (
          <FileRow key={file.id} project={project} number={number} file={file} instance={instance} />
        ))}
      </Panel>
    </>
  );
}

export function CurseForgeProject({ number, onBack }: { number: number; onBack: () => void }) {
  const instance = useSelectedInstance()?.id ?? null;
  const project = useQuery({
    queryKey: ['cfproject', number, instance],
    queryFn: () => api.cfProject({ id: number, instance }),
    staleTime: MINUTE_MS,
  });
  return (
    <ProjectRead query={project} onBack={onBack}>
      {(data) => <Project project={data} number={number} onBack={onBack} />}
    </ProjectRead>
  );
}
