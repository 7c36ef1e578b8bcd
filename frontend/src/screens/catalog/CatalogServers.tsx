import { useInfiniteQuery } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import { api } from '../../api/bridge';
import type { HubCard, PingStatus, ServerEdition } from '../../api/generated';
import { textOf } from '../../i18n';
import { joinFacts } from '../../i18n/format';
import { MINUTE_MS } from '../../stores/queryClient';
import { Button, Loading, Note, Panel, Row, SearchField, Tag, Thumb, useDebounced } from '../../ui';
import { RetryButton } from '../../ui/ErrorPanel';
import { isPingable } from '../servers/usePings';
import { PingLine } from '../servers/PingLine';
import { editionOf, openCatalogAction, serverAddress } from './actionDialog';

const PAGE = 30;
const PING_PAUSE_MS = 250;
const PINGS_PER_CALL = 16;

/** Pings each shown server once while the list lives, a moment after the rows stop changing. */
function useCatalogPings(servers: HubCard[]): Map<string, PingStatus> {
  const [answers, setAnswers] = useState(() => new Map<string, PingStatus>());
  const sent = useRef(new Set<string>());
  const shown = servers.map(serverAddress).join('\n');
  useEffect(() => {
    const timer = setTimeout(() => {
      const targets: [string, ServerEdition][] = [];
      for (const server of servers) {
        const address = serverAddress(server);
        if (!isPingable(address) || sent.current.has(address)) continue;
        sent.current.add(address);
        targets.push([address, editionOf(server) === 'bedrock' ? 'bedrock' : 'java']);
      }
      for (let start = 0; start < targets.length; start += PINGS_PER_CALL) {
        const list = targets.slice(start, start + PINGS_PER_CALL);
        api.pingServers({ list }).then(
          (pings) => setAnswers((known) => new Map([...known, ...pings.map((ping) => [ping.address, ping] as const)])),
          () => undefined,
        );
      }
    }, PING_PAUSE_MS);
    return () => clearTimeout(timer);
    // Only a change of the rows counts; `servers` is a new list on every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [shown]);
  return answers;
}

function ServerRow({ server, ping }: { server: HubCard; ping: PingStatus | undefined }) {
  const bedrock = editionOf(server) === 'bedrock';
  const online = server.players?.online;
  const thumb = server.thumb.endsWith('/404.png') ? null : server.thumb || null;
  return (
    <Row
      picture={<Thumb src={ping?.favicon ?? thumb} name={server.title} />}
      title={server.title}
      tags={bedrock && <Tag>{textOf('servers.ed.bedrock')}</Tag>}
      detail={
        <>
          {joinFacts(serverAddress(server), typeof online === 'number' && textOf('home.online', { n: online }))}
          {' · '}
          <PingLine ping={ping} />
        </>
      }
    >
      {bedrock ? (
        <Tag title={textOf('hub.bedrockServer')}>{textOf('servers.bedrockOnly')}</Tag>
      ) : (
        <Button size="small" onClick={() => openCatalogAction(server)}>
          {textOf('servers.join')}
        </Button>
      )}
    </Row>
  );
}

/** The servers that the catalog lists, searched by name; joining one asks first. */
export function CatalogServers() {
  const [typed, setTyped] = useState('');
  const query = useDebounced(typed.trim());
  const pages = useInfiniteQuery({
    queryKey: ['hubservers', query],
    queryFn: ({ pageParam }) => api.hubList({ req: { kind: 'servers', query, page: pageParam, limit: PAGE } }),
    initialPageParam: 0,
    getNextPageParam: (last) => (last.more ? last.page + 1 : undefined),
    staleTime: 2 * MINUTE_MS,
    retry: false,
  });
  const servers = pages.data?.pages.flatMap(({ hits }) => hits) ?? [];
  const pings = useCatalogPings(servers);
  const total = pages.data?.pages[0]?.total;
  return (
    <Panel
      title={textOf('servers.hubTitle')}
      subtitle={total !== undefined && textOf('servers.found', { n: total })}
      actions={<SearchField label={textOf('servers.hubSearch')} value={typed} onChange={setTyped} />}
    >
      {pages.error ? (
        <Note tone="warn" actions={<RetryButton onRetry={() => void pages.refetch()} />}>
          {textOf('hub.unreachable')}
        </Note>
      ) : pages.isPending ? (
        <Loading />
      ) : servers.length === 0 ? (
        <p className="hint">{textOf('disc.noResults')}</p>
      ) : (
        servers.map((server) => <ServerRow key={server.id} server={server} ping={pings.get(serverAddress(server))} />)
      )}
      {pages.hasNextPage && (
        <Button busy={pages.isFetchingNextPage} onClick={() => void pages.fetchNextPage()}>
          {textOf('servers.more')}
        </Button>
      )}
    </Panel>
  );
}
