import { useInfiniteQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { api } from '../../api/bridge';
import { textOf } from '../../i18n';
import { formatCount } from '../../i18n/format';
import { MINUTE_MS } from '../../stores/queryClient';
import { Button, Chip, Loading, Note, Panel, SearchField, useDebounced } from '../../ui';
import { RetryButton } from '../../ui/ErrorPanel';
import { Card } from './HomeCatalog';

const KINDS = ['skins', 'capes'] as const;
const PAGE = 48;

/** Skins and capes of the catalog, searched by name; one goes into the wardrobe after the player confirms. */
export function CatalogSkins() {
  const [kind, setKind] = useState<(typeof KINDS)[number]>('skins');
  const [typed, setTyped] = useState('');
  const query = useDebounced(typed.trim());
  const pages = useInfiniteQuery({
    queryKey: ['hubbrowse', kind, query],
    queryFn: ({ pageParam }) => api.hubList({ req: { kind, query, page: pageParam, limit: PAGE } }),
    initialPageParam: 0,
    getNextPageParam: (last) => (last.more ? last.page + 1 : undefined),
    staleTime: 5 * MINUTE_MS,
    retry: false,
  });
  const cards = pages.data?.pages.flatMap(({ hits }) => hits) ?? [];
  const total = pages.data?.pages[0]?.total;
  const controls = (
    <div className="cluster">
      {KINDS.map((each) => (
        <Chip key={each} on={kind === each} onClick={() => setKind(each)}>
          {textOf(`skins.hub.${each}`)}
        </Chip>
      ))}
      <SearchField label={textOf('skins.hubSearch')} value={typed} onChange={setTyped} />
    </div>
  );
  return (
    <Panel
      title={textOf('skins.hubTitle')}
      subtitle={total !== undefined && textOf('skins.found', { n: formatCount(total) })}
      actions={controls}
    >
      {pages.error ? (
        <Note tone="warn" actions={<RetryButton onRetry={() => void pages.refetch()} />}>
          {textOf('hub.unreachable')}
        </Note>
      ) : pages.isPending ? (
        <Loading />
      ) : cards.length === 0 ? (
        <p className="hint">{textOf('disc.noResults')}</p>
      ) : (
        <div className="catalog-cards">
          {cards.map((card) => (
            <Card key={card.id} card={card} />
          ))}
        </div>
      )}
      {pages.hasNextPage && (
        <Button busy={pages.isFetchingNextPage} onClick={() => void pages.fetchNextPage()}>
          {textOf('servers.more')}
        </Button>
      )}
    </Panel>
  );
}
