import { useInfiniteQuery, useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { api } from '../../api/bridge';
import type { HubCard } from '../../api/generated';
import { textOf } from '../../i18n';
import { formatCount } from '../../i18n/format';
import { MINUTE_MS } from '../../stores/queryClient';
import { Button, Chip, Loading, Note, Panel, SearchField, Thumb, useDebounced } from '../../ui';
import { RetryButton } from '../../ui/ErrorPanel';
import { activeAccount, useAccounts } from '../../stores/accounts';
import { invalidate } from '../../stores/queryClient';
import { pushToast, toastFailure } from '../../stores/toasts';
import { SkinPreview } from '../skins/SkinPreview';
import { dataText, openCatalogAction } from './actionDialog';
import { cardMeta } from './HomeCatalog';

const KINDS = ['skins', 'capes'] as const;
const PAGE = 48;

function Choice({ card, chosen, onChoose }: { card: HubCard; chosen: boolean; onChoose: () => void }) {
  return (
    <button type="button" className="catalog-card" aria-pressed={chosen} onClick={onChoose}>
      <span className="catalog-card-picture">
        <Thumb src={card.thumb || null} name={card.title} size={48} />
      </span>
      <span className="catalog-card-text">
        <span className="catalog-card-title">
          <span className="truncate">{card.title}</span>
          <span className="kvn-badge">KVN</span>
        </span>
        <span className="hint truncate">{cardMeta(card)}</span>
      </span>
    </button>
  );
}

/** A signed-in KVN ID takes the entry into its own wardrobe at once; a guest confirms it first. */
function WearButtons({ card }: { card: HubCard }) {
  const account = activeAccount(useAccounts());
  const skin = card.action === 'skin.apply';
  const wearLabel = textOf(skin ? 'skins.wear' : 'skins.wearCape');
  if (account?.kind !== 'q7Id' || account.signedOut) {
    return (
      <Button variant="primary" onClick={() => openCatalogAction(card)}>
        {wearLabel}
      </Button>
    );
  }
  const take = (wear: boolean) =>
    toastFailure(
      api.q7idFromHub({ id: account.id, hubId: card.id, wear }).then(async () => {
        await invalidate(['q7prof', account.id], ['q7ward', account.id]);
        pushToast({ kind: 'ok', title: textOf(wear ? 'skins.wearingNow' : 'skins.addedToWardrobe') });
      }),
    );
  return (
    <div className="cluster">
      <Button variant="primary" onClick={() => take(true)}>
        {wearLabel}
      </Button>
      <Button onClick={() => take(false)}>{textOf('skins.addToWardrobe')}</Button>
    </div>
  );
}

/** The chosen entry on the player, turning, with what can be done with it. */
function Chosen({ card }: { card: HubCard }) {
  const png = dataText(card, 'png');
  const texture = useQuery({
    queryKey: ['hubtex', png],
    queryFn: () => api.hubTexture({ url: png! }),
    enabled: png !== undefined,
    retry: false,
  }).data;
  const skin = card.action === 'skin.apply';
  const slim = ['slim', 'alex'].includes(dataText(card, 'model') ?? '');
  return (
    <aside className="catalog-skin-chosen stack">
      <SkinPreview skin={skin ? texture : undefined} slim={slim} cape={skin ? undefined : texture} />
      <span className="catalog-card-title">
        <span className="truncate">{card.title}</span>
        <span className="kvn-badge">KVN</span>
      </span>
      {card.author && <span className="hint">{textOf('disc.by', { author: card.author })}</span>}
      <WearButtons card={card} />
    </aside>
  );
}

/** Skins and capes of the catalog, searched by name; one goes into the wardrobe after the player confirms. */
export function CatalogSkins() {
  const [kind, setKind] = useState<(typeof KINDS)[number]>('skins');
  const [typed, setTyped] = useState('');
  const [chosenId, setChosenId] = useState<string>();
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
  const chosen = cards.find(({ id }) => id === chosenId);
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
        <div className="catalog-skins">
          <div className="catalog-cards grow">
            {cards.map((card) => (
              <Choice key={card.id} card={card} chosen={card.id === chosenId} onChoose={() => setChosenId(card.id)} />
            ))}
          </div>
          {chosen && <Chosen key={chosen.id} card={chosen} />}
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
