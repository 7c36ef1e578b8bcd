import { useQuery } from '@tanstack/react-query';
import { FolderOpen, Globe } from 'lucide-react';
import type { InstanceView } from '../../../api/generated';
import { countText, textOf } from '../../../i18n';
import { openFolder } from '../../../stores/folders';
import { worldsQuery } from '../../../stores/worlds';
import { Button, EmptyState, Loaded, Panel } from '../../../ui';
import { BackupRow } from './BackupRow';
import { WorldRow } from './WorldRow';

export function WorldsTab({ instance }: { instance: InstanceView }) {
  const view = useQuery(worldsQuery(instance.id));
  const openSaves = (
    <Button icon={FolderOpen} size="small" onClick={() => openFolder('saves', instance.id)}>
      {textOf('worlds.openSaves')}
    </Button>
  );

  return (
    <Loaded query={view}>
      {({ worlds, backups, quickPlay, keep }) => (
        <>
          <Panel
            title={countText('worlds.count', worlds.length)}
            subtitle={!quickPlay && worlds.length > 0 && textOf('worlds.noQuickPlay')}
            actions={openSaves}
          >
            {worlds.map((world) => (
              <WorldRow key={world.dir} instance={instance} world={world} quickPlay={quickPlay} />
            ))}
            {worlds.length === 0 && (
              <EmptyState icon={Globe} title={textOf('worlds.empty')} body={textOf('worlds.emptyBody')} />
            )}
          </Panel>
          <Panel title={textOf('worlds.backups')} subtitle={textOf('worlds.keep', { n: keep })}>
            {backups.map((backup) => (
              <BackupRow key={backup.file} instance={instance} backup={backup} />
            ))}
            {backups.length === 0 && <p className="hint">{textOf('worlds.noBackups')}</p>}
          </Panel>
        </>
      )}
    </Loaded>
  );
}
