import { infiniteQueryOptions, useInfiniteQuery, useQuery } from '@tanstack/react-query';
import { SearchX } from 'lucide-react';
import { useMemo } from 'react';
import { api } from '../../api/bridge';
import type { ContentKind, InstanceView, LoaderKind, SearchReq, SearchResult } from '../../api/generated';
import { countText, textOf } from '../../i18n';
import { formatCount } from '../../i18n/format';
import { type DiscoverFilters, discoverFilters, type HitSourceSwitch, type Sort } from '../../stores/content';
import { instanceTag, loaderName, mcVersionsQuery, useSelectedInstance } from '../../stores/instances';
import { invalidate, MINUTE_MS } from '../../stores/queryClient';
import { useStore } from '../../stores/store';
import {
  Button,
  Chip,
  Chips,
  EmptyState,
  ErrorPanel,
  Loading,
  Note,
  Page,
  PageHeader,
  SearchField,
  Select,
  useDebounced,
  VirtualList,
} from '../../ui';
import './discover.css';
import { HitRow } from './HitRow';
import { mergeSearchHits } from './hits';

const PAGE_SIZE = 20;
const ROW_HEIGHT = 62;
/** The next page is asked for once the last rendered row is this close to the end. */
const ROWS_BEFORE_NEXT_PAGE = 5;

const SORTS: Sort[] = ['relevance', 'downloads', 'follows', 'newest', 'updated'];
const TYPES: (ContentKind | null)[] = [null, 'mod', 'modpack', 'resourcePack', 'shader', 'dataPack'];
const LOADERS: LoaderKind[] = ['fabric', 'quilt', 'neoforge', 'forge'];
const SOURCES: { id: HitSourceSwitch; source: string; label: string }[] = [
  { id: 'cf', source: 'curseforge', label: 'CurseForge' },
  { id: 'mr', source: 'modrinth', label: 'Modrinth' },
  { id: 'hub', source: 'hubkvn', label: 'Korvane' },
];

const change = (patch: Partial<DiscoverFilters>) => discoverFilters.set({ ...discoverFilters.get(), ...patch });

/** The request that the filters stand for; without any source there is none. */
export function searchRequest(
  filters: DiscoverFilters,
  instance: InstanceView | undefined,
): Omit<SearchReq, 'page'> | null {
  const sources = SOURCES.filter(({ id }) => filters.sources[id]).map(({ source }) => source);
  if (sources.length === 0) return null;
  const fits = filters.fits && instance !== undefined && filters.type !== 'modpack';
  const withLoader = filters.type === 'mod' || filters.type === 'modpack';
  const instanceLoader = instance?.loader.loader === 'vanilla' ? null : (instance?.loader.loader ?? null);
  return {
    query: filters.query.trim(),
    contentType: filters.type,
    sort: filters.sort,
    mc: fits ? instance.mc : filters.mc || null,
    loader: !withLoader ? null : fits ? instanceLoader : filters.loader || null,
    limit: PAGE_SIZE,
    sources,
  };
}

function searchQuery(req: Omit<SearchReq, 'page'>) {
  return infiniteQueryOptions({
    queryKey: ['search', req.query, req.contentType, req.sort, req.mc, req.loader, req.sources],
    queryFn: ({ pageParam }) => api.search({ req: { ...req, page: pageParam } }),
    initialPageParam: 0,
    getNextPageParam: (last: SearchResult) => (last.more ? last.page + 1 : undefined),
    staleTime: MINUTE_MS,
    // The last results stay, rather than a spinner, while a changed search loads: a click on one is not lost.
    placeholderData: (previous) => previous,
  });
}

function Controls({ filters, instance }: { filters: DiscoverFilters; instance: InstanceView | undefined }) {
  const versions = useQuery(mcVersionsQuery).data;
  const fitsShown = instance !== undefined && filters.type !== 'modpack';
  const fitsInForce = fitsShown && filters.fits;
  return (
    <div className="discover-controls">
      <div className="cluster">
        <Chips
          label={textOf('disc.typeLabel')}
          options={TYPES.map((type) => ({ value: type, label: textOf(`disc.type.${type ?? 'all'}`) }))}
          value={filters.type}
          onChange={(type) => change({ type })}
        />
      </div>
      <div className="cluster">
        {fitsShown && (
          <Chip on={filters.fits} onClick={() => change({ fits: !filters.fits })}>
            {textOf('disc.fits', { name: instance.name, loader: loaderName(instance.loader.loader), mc: instance.mc })}
          </Chip>
        )}
        {!fitsInForce && (
          <Select aria-label={textOf('disc.anyVersion')} value={filters.mc} onChange={(mc) => change({ mc })}>
            <option value="">{textOf('disc.anyVersion')}</option>
            {versions?.versions
              .filter(({ kind }) => kind === 'release')
              .map(({ id }) => (
                <option key={id} value={id}>
                  {id}
                </option>
              ))}
          </Select>
        )}
        {!fitsInForce && (filters.type === 'mod' || filters.type === 'modpack') && (
          <Select
            aria-label={textOf('disc.anyLoader')}
            value={filters.loader}
            onChange={(loader) => change({ loader: loader as LoaderKind | '' })}
          >
            <option value="">{textOf('disc.anyLoader')}</option>
            {LOADERS.map((loader) => (
              <option key={loader} value={loader}>
                {loaderName(loader)}
              </option>
            ))}
          </Select>
        )}
        <span className="grow" />
        <div className="chips" role="group" aria-label={textOf('disc.sourcesLabel')}>
          {SOURCES.map(({ id, label }) => (
            <Chip
              key={id}
              on={filters.sources[id]}
              onClick={() => change({ sources: { ...filters.sources, [id]: !filters.sources[id] } })}
            >
              {label}
            </Chip>
          ))}
        </div>
      </div>
    </div>
  );
}

function Banners({ first, filters }: { first: SearchResult; filters: DiscoverFilters }) {
  return (
    <>
      {first.hubError && filters.sources.hub && (
        <Note
          tone="warn"
          actions={
            <Button size="small" onClick={() => void invalidate(['search'])}>
              {textOf('act.retry')}
            </Button>
          }
        >
          {textOf('hub.unreachable')}
        </Note>
      )}
      {(first.cfOff || first.cfError) && filters.sources.cf && <Note tone="warn">{textOf('disc.cfOff')}</Note>}
      {first.mrError && filters.sources.mr && <Note tone="warn">{textOf('disc.mrUnreachable')}</Note>}
    </>
  );
}

function Results({
  req,
  filters,
  instance,
}: {
  req: Omit<SearchReq, 'page'>;
  filters: DiscoverFilters;
  instance?: InstanceView;
}) {
  const search = useInfiniteQuery(searchQuery(req));
  const pages = search.data?.pages;
  const hits = useMemo(() => mergeSearchHits(pages?.map((page) => page.hits) ?? []), [pages]);
  if (search.error) return <ErrorPanel error={search.error} onRetry={() => void search.refetch()} />;
  if (!pages) return <Loading />;
  const first = pages[0]!;

  const fetchMore = (_: number, last: number) => {
    if (last >= hits.length - ROWS_BEFORE_NEXT_PAGE && search.hasNextPage && !search.isFetchingNextPage) {
      void search.fetchNextPage();
    }
  };
  return (
    <>
      <Banners first={first} filters={filters} />
      <p className="hint">{countText('disc.resultsAll', first.total, { n: formatCount(first.total) })}</p>
      {hits.length === 0 ? (
        <EmptyState icon={SearchX} title={textOf('disc.noResults')} />
      ) : (
        <VirtualList
          className="discover-list"
          label={textOf('disc.results')}
          items={hits}
          rowHeight={ROW_HEIGHT}
          overscan={6}
          fit
          keyOf={(hit) => `${hit.source}:${hit.id}`}
          onRange={fetchMore}
        >
          {(hit) => <HitRow hit={hit} instance={instance} />}
        </VirtualList>
      )}
    </>
  );
}

export function DiscoverScreen() {
  const filters = useStore(discoverFilters);
  const instance = useSelectedInstance();
  const query = useDebounced(filters.query);
  const req = searchRequest({ ...filters, query }, instance);

  return (
    <Page>
      <PageHeader title={textOf('nav.discover')} subtitle={instance && instanceTag(instance)}>
        <SearchField
          className="discover-search"
          label={textOf('disc.search')}
          value={filters.query}
          onChange={(text) => change({ query: text })}
        />
        <Select
          aria-label={textOf('disc.sortLabel')}
          value={filters.sort}
          onChange={(sort) => change({ sort: sort as Sort })}
        >
          {SORTS.map((sort) => (
            <option key={sort} value={sort}>
              {textOf(`disc.sort.${sort}`)}
            </option>
          ))}
        </Select>
      </PageHeader>
      <Controls filters={filters} instance={instance} />
      {req ? (
        <Results req={req} filters={filters} instance={instance} />
      ) : (
        <EmptyState icon={SearchX} title={textOf('disc.noSource')} />
      )}
    </Page>
  );
}
