import { useQuery } from '@tanstack/react-query';
import { Plus, RefreshCw } from 'lucide-react';
import { useState } from 'react';
import { textOf } from '../../i18n';
import { myServersQuery } from '../../stores/worlds';
import { Button, Loaded, Page, PageHeader } from '../../ui';
import { CatalogServers } from '../catalog/CatalogServers';
import { HostedServers } from './hosted/HostedServers';
import { MyServers } from './MyServers';
import { ServerCheck } from './ServerCheck';
import { ServerDialog } from './ServerDialog';
import { usePings } from './usePings';

export function ServersScreen() {
  const groups = useQuery(myServersQuery);
  const pings = usePings(groups.data);
  const [adding, setAdding] = useState(false);

  const addButton = (
    <Button variant="primary" icon={Plus} onClick={() => setAdding(true)}>
      {textOf('servers.add')}
    </Button>
  );
  return (
    <Page>
      <PageHeader title={textOf('nav.servers')} subtitle={textOf('servers.sub')}>
        <Button icon={RefreshCw} busy={pings.refreshing} disabled={!pings.canRefresh} onClick={pings.refresh}>
          {textOf('servers.refresh')}
        </Button>
        {addButton}
      </PageHeader>
      <CatalogServers />
      <Loaded query={groups}>
        {(all) => <MyServers groups={all} pings={pings.byAddress} addButton={addButton} />}
      </Loaded>
      <HostedServers />
      <ServerCheck />
      {adding && <ServerDialog onClose={() => setAdding(false)} />}
    </Page>
  );
}
