import { useState } from 'react';
import type { ServerView } from '../../../api/generated';
import { textOf } from '../../../i18n';
import { Dialog, Tabs } from '../../../ui';
import { ServerConsole } from './ServerConsole';
import { ServerPlugins } from './ServerPlugins';
import { ServerSettings } from './ServerSettings';

type Tab = 'console' | 'plugins' | 'settings';

export function ManageServerDialog({ server, onClose }: { server: ServerView; onClose: () => void }) {
  const [tab, setTab] = useState<Tab>('console');
  const tabs: { id: Tab; label: string }[] = [
    { id: 'console', label: textOf('host.tab.console') },
    ...(server.pluginsOk ? [{ id: 'plugins' as const, label: textOf('host.tab.plugins') }] : []),
    { id: 'settings', label: textOf('host.tab.settings') },
  ];
  const subtitle = [server.software, server.mc, server.build && textOf('host.build', { build: server.build })]
    .filter(Boolean)
    .join(' · ');
  return (
    <Dialog title={server.name || server.id} subtitle={subtitle} size="large" onClose={onClose}>
      <Tabs label={textOf('host.manage')} tabs={tabs} current={tab} onChange={setTab}>
        {tab === 'console' && <ServerConsole server={server} />}
        {tab === 'plugins' && <ServerPlugins server={server} />}
        {tab === 'settings' && <ServerSettings server={server} onDeleted={onClose} />}
      </Tabs>
    </Dialog>
  );
}
