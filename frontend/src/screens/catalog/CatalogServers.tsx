import { useInfiniteQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { api } from '../../api/bridge';
import type { HubCard } from '../../api/generated';
import { textOf } from '../../i18n';
import { joinFacts } from '../../i18n/format';
import { MINUTE_MS } from '../../stores/queryClient';
import { Button, Loading, Note, Panel, Row, SearchField, Tag, Thumb, useDebounced } from '../../ui';
import { RetryButton } from '../../ui/ErrorPanel';
import { editionOf, openCatalogAction, serverAddress } from './actionDialog';

const PAGE = 30;

function ServerRow({ server }: { server: HubCard }) {
  const bedrock = editionOf(server) === 'bedrock';
  const online = server.players?.online;
  const thumb = server.thumb.endsWith('/404.png') ? null : server.thumb || null;
  return (
    <Row
      picture={<Thumb src={thumb} name={server.title} />}
      title={server.title}
      tags={bedrock && <Tag>{textOf('servers.ed.bedrock')}</Tag>}
      detail={joinFacts(serverAddress(server), typeof online === 'number' && textOf('home.online', { n: online }))}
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
        servers.map((server) => <ServerRow key={server.id} server={server} />)
      )}
      {pages.hasNextPage && (
        <Button busy={pages.isFetchingNextPage} onClick={() => void pages.fetchNextPage()}>
          {textOf('servers.more')}
        </Button>
      )}
    </Panel>
  );
}
