import { useQuery } from '@tanstack/react-query';
import { HardDrive, Plus } from 'lucide-react';
import { useState } from 'react';
import { textOf } from '../../../i18n';
import { invalidate } from '../../../stores/queryClient';
import { useJobFinished } from '../../../stores/tasks';
import { Button, EmptyState, Loaded, Panel } from '../../../ui';
import { CreateServerDialog } from './CreateServerDialog';
import { HostedServerRow } from './HostedServerRow';
import { ManageServerDialog } from './ManageServerDialog';
import { hostListQuery } from './queries';
import './hosted.css';

/** The game servers that run on this computer. */
export function HostedServers() {
  const servers = useQuery(hostListQuery);
  const [creating, setCreating] = useState(false);
  const [managed, setManaged] = useState<string>();
  useJobFinished((job) => {
    if (job.kind === 'server') void invalidate(['hostList']);
  });

  const createButton = (
    <Button icon={Plus} onClick={() => setCreating(true)}>
      {textOf('host.create')}
    </Button>
  );
  const shown = servers.data?.find(({ id }) => id === managed);
  return (
    <Panel title={textOf('host.title')} subtitle={textOf('host.sub')} actions={createButton}>
      <Loaded query={servers}>
        {(all) =>
          all.length === 0 ? (
            <EmptyState icon={HardDrive} title={textOf('host.empty')} body={textOf('host.emptyBody')}>
              {createButton}
            </EmptyState>
          ) : (
            all.map((server) => (
              <HostedServerRow key={server.id} server={server} onManage={() => setManaged(server.id)} />
            ))
          )
        }
      </Loaded>
      {creating && <CreateServerDialog onClose={() => setCreating(false)} />}
      {shown && <ManageServerDialog server={shown} onClose={() => setManaged(undefined)} />}
    </Panel>
  );
}
