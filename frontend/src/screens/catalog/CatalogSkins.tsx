import { useInfiniteQuery, useQuery } from '@tanstack/react-query';
import { useEffect, useLayoutEffect, useMemo, useState } from 'react';
import { api } from '../../api/bridge';
import type { HubCard } from '../../api/generated';
import { textOf } from '../../i18n';
import { formatCount } from '../../i18n/format';
import { MINUTE_MS } from '../../stores/queryClient';
import { Button, Chip, Panel, SearchField, Thumb, useAction, useDebounced, VirtualList } from '../../ui';
import { activeAccount, useAccounts } from '../../stores/accounts';
import { keepProfile } from '../../stores/skins';
import { pushToast } from '../../stores/toasts';
import { toastServiceError } from '../skins/skinErrors';
import { SkinPreview } from '../skins/SkinPreview';
import { CatalogLoaded } from './CatalogLoaded';
import { dataText, openCatalogAction } from './actionDialog';
import { catalogTextureQuery, gridColumns, nearEnd } from './catalog';

const KINDS = ['skins', 'capes'] as const;
const PAGE = 48;
const ROW_PX = 206;
const EXTRA_ROWS = 2;
const ROWS_BEFORE_NEXT_PAGE = 2;

function Choice({ card, chosen, onChoose }: { card: HubCard; chosen: boolean; onChoose: () => void }) {
  return (
    <button type="button" className="catalog-tile" aria-pressed={chosen} onClick={onChoose}>
      <Thumb src={card.thumb || null} name={card.title} size={112} />
      <span className="catalog-card-title">
        <span className="truncate">{card.title}</span>
        <span className="kvn-badge">KVN</span>
      </span>
      <span className="hint truncate">{card.author && textOf('disc.by', { author: card.author })}</span>
    </button>
  );
}

/**
 * The width of an element as it lays out, read again whenever `neighbours` changes and when the window or the element
 * resizes. The web view reports an element's resize only when it next paints, which may be much later.
 */
function useWidth(neighbours: unknown): [(element: HTMLElement | null) => void, number] {
  const [element, setElement] = useState<HTMLElement | null>(null);
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    if (element) setWidth(element.clientWidth);
  }, [element, neighbours]);
  useEffect(() => {
    if (!element) return;
    const measure = () => setWidth(element.clientWidth);
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    window.addEventListener('resize', measure);
    return () => {
      observer.disconnect();
      window.removeEventListener('resize', measure);
    };
  }, [element]);
  return [setElement, width];
}

/** The entries as rows of a grid that fits its width, of which only those in view are rendered. */
function CardGrid(props: {
  cards: HubCard[];
  chosenId: string | undefined;
  onChoose: (id: string) => void;
  onNearEnd: () => void;
}) {
  const { cards, chosenId, onChoose, onNearEnd } = props;
  // The chosen entry's preview takes room beside the grid.
  const [measure, width] = useWidth(chosenId);
  const columns = gridColumns(width);
  const rows = useMemo(
    () =>
      Array.from({ length: Math.ceil(cards.length / columns) }, (_, row) =>
        cards.slice(row * columns, (row + 1) * columns),
      ),
    [cards, columns],
  );
  return (
    <div ref={measure} className="catalog-grid-room">
      <VirtualList
        className="catalog-grid"
        label={textOf('skins.hubTitle')}
        items={rows}
        rowHeight={ROW_PX}
        overscan={EXTRA_ROWS}
        fit
        onRange={(_, last) => {
          if (nearEnd(last, rows.length, ROWS_BEFORE_NEXT_PAGE)) onNearEnd();
        }}
      >
        {(row) => (
          <div className="catalog-grid-row" style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }}>
            {row.map((card) => (
              <Choice key={card.id} card={card} chosen={card.id === chosenId} onChoose={() => onChoose(card.id)} />
            ))}
          </div>
        )}
      </VirtualList>
    </div>
  );
}

/** A signed-in KVN ID takes the entry into its own wardrobe at once; a guest confirms it first. */
function WearButtons({ card }: { card: HubCard }) {
  const account = activeAccount(useAccounts());
  const signedIn = account?.kind === 'q7Id' && !account.signedOut ? account.id : undefined;
  const take = useAction(async (wear: boolean) => {
    if (!signedIn) return;
    keepProfile(signedIn, await api.q7idFromHub({ id: signedIn, hubId: card.id, wear }));
    pushToast({ kind: 'ok', title: textOf(wear ? 'skins.wearingNow' : 'skins.addedToWardrobe') });
  }, toastServiceError);
  const wearLabel = textOf(card.action === 'skin.apply' ? 'skins.wear' : 'skins.wearCape');
  if (!signedIn) {
    return (
      <Button variant="primary" onClick={() => openCatalogAction(card)}>
        {wearLabel}
      </Button>
    );
  }
  return (
    <div className="cluster">
      <Button variant="primary" busy={take.busy} onClick={() => take.run(true)}>
        {wearLabel}
      </Button>
      <Button busy={take.busy} onClick={() => take.run(false)}>
        {textOf('skins.addToWardrobe')}
      </Button>
    </div>
  );
}

/** The chosen entry on the player, turning, with what can be done with it. */
function Chosen({ card }: { card: HubCard }) {
  const png = dataText(card, 'png');
  const { data: texture, isError } = useQuery(catalogTextureQuery(png));
  const skin = card.action === 'skin.apply';
  const slim = ['slim', 'alex'].includes(dataText(card, 'model') ?? '');
  return (
    <aside className="catalog-skin-chosen stack">
      <SkinPreview
        skin={skin ? texture : undefined}
        slim={slim}
        cape={skin ? undefined : texture}
        unreadable={isError}
      />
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
      <CatalogLoaded query={pages}>
        {() =>
          cards.length === 0 ? (
            <p className="hint">{textOf(query ? 'disc.noResults' : 'skins.hubNoneYet')}</p>
          ) : (
            <div className="catalog-skins">
              <CardGrid
                cards={cards}
                chosenId={chosenId}
                onChoose={setChosenId}
                onNearEnd={() => {
                  if (pages.hasNextPage && !pages.isFetchingNextPage) void pages.fetchNextPage();
                }}
              />
              {chosen && <Chosen key={chosen.id} card={chosen} />}
            </div>
          )
        }
      </CatalogLoaded>
    </Panel>
  );
}
