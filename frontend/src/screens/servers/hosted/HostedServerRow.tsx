import { Play, Settings2, Square } from 'lucide-react';
import { api } from '../../../api/bridge';
import type { ServerView } from '../../../api/generated';
import { countText, textOf } from '../../../i18n';
import { invalidate } from '../../../stores/queryClient';
import { toastError } from '../../../stores/toasts';
import { Button, Row, Thumb, useAction } from '../../../ui';
import { SourceBadge } from '../../discover/SourceBadge';
import { softwareBadgeId } from '../../discover/sourceBadges';
import { retryStart, startServer } from './hostActions';
import { isProxy } from './queries';

/** What the row says of the server's software, game version, Java and plugins. */
function serverFacts(server: ServerView): string {
  const java = `Java ${server.javaMajor}${server.javaVendor ? ` (${server.javaVendor})` : ''}`;
  const facts = [`${server.software} ${server.mc}`, java];
  if (server.pluginsOk) facts.push(countText('host.plugins', server.plugins.length));
  if (!server.eula && !isProxy(server.software)) facts.push(textOf('host.eulaNeeded'));
  return facts.join(' · ');
}

export function HostedServerRow({ server, onManage }: { server: ServerView; onManage: () => void }) {
  const { id, running, starting } = server;
  const stop = useAction(
    () => api.hostStop({ id }).then(() => invalidate(['hostList'], ['hostStatus', id])),
    toastError,
  );
  const start = useAction(
    () => startServer(id),
    (error) => toastError(error, retryStart(id)),
  );

  return (
    <Row
      picture={<Thumb name={server.name || id} />}
      title={server.name || id}
      tags={
        <>
          <SourceBadge source={softwareBadgeId(server.software)} />
          <span className="ping" data-tone={running ? undefined : starting ? 'warn' : 'off'}>
            {textOf(running ? 'host.running' : starting ? 'host.starting' : 'host.stopped')}
          </span>
        </>
      }
      detail={serverFacts(server)}
    >
      <Button icon={Settings2} size="small" onClick={onManage}>
        {textOf('host.manage')}
      </Button>
      {running || starting ? (
        <Button icon={Square} size="small" busy={stop.busy} onClick={stop.run}>
          {textOf('host.stop')}
        </Button>
      ) : (
        <Button icon={Play} size="small" variant="play" busy={start.busy} onClick={start.run}>
          {textOf('host.start')}
        </Button>
      )}
    </Row>
  );
}
