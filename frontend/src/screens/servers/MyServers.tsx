import { Server } from 'lucide-react';
import { Fragment, type ReactNode } from 'react';
import type { InstanceServers, PingStatus } from '../../api/generated';
import { textOf } from '../../i18n';
import { loaderName } from '../../stores/instances';
import { EmptyState, Panel, Tag } from '../../ui';
import { SavedServerRow } from './SavedServerRow';

interface MyServersProps {
  groups: InstanceServers[];
  pings: Map<string, PingStatus> | undefined;
  addButton: ReactNode;
}

export function MyServers({ groups, pings, addButton }: MyServersProps) {
  const filled = groups.filter(({ servers }) => servers.length > 0);
  return (
    <Panel title={textOf('servers.mine')}>
      {filled.map(({ id, name, loader, mc, servers }) => (
        <Fragment key={id}>
          <div className="cluster">
            <h3 className="truncate">{name}</h3>
            <Tag>{`${loaderName(loader)} ${mc}`}</Tag>
          </div>
          {servers.map((server, index) => (
            <SavedServerRow key={index} saved={{ id, index, server }} ping={pings?.get(server.ip)} />
          ))}
        </Fragment>
      ))}
      {filled.length === 0 && (
        <EmptyState icon={Server} title={textOf('servers.empty')} body={textOf('servers.emptyBody')}>
          {addButton}
        </EmptyState>
      )}
    </Panel>
  );
}
