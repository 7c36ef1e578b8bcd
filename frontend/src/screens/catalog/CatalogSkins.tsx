import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { api } from '../../api/bridge';
import { textOf } from '../../i18n';
import { MINUTE_MS } from '../../stores/queryClient';
import { Chip, Loading, Note, Panel } from '../../ui';
import { RetryButton } from '../../ui/ErrorPanel';
import { Card } from './HomeCatalog';

const KINDS = ['skins', 'capes'] as const;

/** Skins and capes of the catalog; one goes into the wardrobe after the player confirms. */
export function CatalogSkins() {
  const [kind, setKind] = useState<(typeof KINDS)[number]>('skins');
  const page = useQuery({
    queryKey: ['hublist', kind],
    queryFn: () => api.hubList({ req: { kind, page: 0, limit: 24, sort: 'popular' } }),
    staleTime: 5 * MINUTE_MS,
    retry: false,
  });
  const chips = (
    <div className="cluster">
      {KINDS.map((each) => (
        <Chip key={each} on={kind === each} onClick={() => setKind(each)}>
          {textOf(`skins.hub.${each}`)}
        </Chip>
      ))}
    </div>
  );
  return (
    <Panel title={textOf('skins.hubTitle')} actions={chips}>
      {page.error ? (
        <Note tone="warn" actions={<RetryButton onRetry={() => void page.refetch()} />}>
          {textOf('hub.unreachable')}
        </Note>
      ) : !page.data ? (
        <Loading />
      ) : page.data.hits.length === 0 ? (
        <p className="hint">{textOf('disc.noResults')}</p>
      ) : (
        <div className="catalog-cards">
          {page.data.hits.map((card) => (
            <Card key={card.id} card={card} />
          ))}
        </div>
      )}
    </Panel>
  );
}
