import { useInfiniteQuery } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import { api } from '../../api/bridge';
import type { HubCard, PingStatus, ServerEdition } from '../../api/generated';
import { countText, textOf } from '../../i18n';
import { MINUTE_MS } from '../../stores/queryClient';
import { Button, Chip, Chips, Panel, Row, SearchField, Tag, Thumb, useDebounced, VirtualList } from '../../ui';
import { isPingable } from '../servers/usePings';
import { PingLine } from '../servers/PingLine';
import { CatalogLoaded } from './CatalogLoaded';
import { editionOf, openCatalogAction, serverAddress } from './actionDialog';
import { nearEnd, serverSearch } from './catalog';

const PAGE = 30;
const ROW_PX = 62;
const EXTRA_ROWS = 4;
const ROWS_BEFORE_NEXT_PAGE = 5;
const PING_PAUSE_MS = 250;
const PINGS_PER_CALL = 16;
const EDITIONS: ServerEdition[] = ['java', 'bedrock'];
const TAGS = ['survival', 'smp', 'skyblock', 'pvp', 'factions', 'prison', 'minigames', 'creative'] as const;
type ServerTag = (typeof TAGS)[number];

const pingEdition = (server: HubCard): ServerEdition => (editionOf(server) === 'bedrock' ? 'bedrock' : 'java');

/**
 * Pings each server once while the list lives, once its rows have stayed rendered for a moment: rows that only flash
 * past while the player scrolls are left for the next time they are rendered.
 */
function useCatalogPings(rendered: HubCard[]): Map<string, PingStatus> {
  const [answers, setAnswers] = useState(() => new Map<string, PingStatus>());
  const sent = useRef(new Set<string>());
  const shown = rendered.map((server) => `${serverAddress(server)} ${pingEdition(server)}`).join('\n');
  useEffect(() => {
    const timer = setTimeout(() => {
      const targets: [string, ServerEdition][] = [];
      for (const server of rendered) {
        const address = serverAddress(server);
        if (!isPingable(address) || sent.current.has(address)) continue;
        sent.current.add(address);
        targets.push([address, pingEdition(server)]);
      }
      for (let start = 0; start < targets.length; start += PINGS_PER_CALL) {
        const list = targets.slice(start, start + PINGS_PER_CALL);
        api.pingServers({ list }).then(
          // The answers come in the order of the request, each for the address that was asked.
          (pings) =>
            setAnswers((known) => new Map([...known, ...pings.map((ping, at) => [list[at]![0], ping] as const)])),
          () => undefined,
        );
      }
    }, PING_PAUSE_MS);
    return () => clearTimeout(timer);
    // Only a change of the rendered rows counts; `rendered` is a new list on every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [shown]);
  return answers;
}

function ServerRow({ server, ping }: { server: HubCard; ping: PingStatus | undefined }) {
  const bedrock = editionOf(server) === 'bedrock';
  const thumb = server.thumb.endsWith('/404.png') ? null : server.thumb || null;
  return (
    <Row
      picture={<Thumb src={ping?.favicon ?? thumb} name={server.title} />}
      title={server.title}
      tags={bedrock && <Tag>{textOf('servers.ed.bedrock')}</Tag>}
      detail={
        <>
          {serverAddress(server)}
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

function Filters(props: {
  edition: ServerEdition | null;
  onEdition: (edition: ServerEdition | null) => void;
  tag: ServerTag | null;
  onTag: (tag: ServerTag | null) => void;
}) {
  const { edition, onEdition, tag, onTag } = props;
  return (
    <div className="catalog-filters">
      <Chips
        label={textOf('servers.edition')}
        options={EDITIONS.map((value) => ({ value, label: textOf(`servers.ed.${value}`) }))}
        value={edition}
        onChange={(chosen) => onEdition(chosen === edition ? null : chosen)}
      />
      <span className="catalog-filters-rule" aria-hidden />
      <div className="chips">
        {TAGS.map((each) => (
          <Chip key={each} on={tag === each} onClick={() => onTag(tag === each ? null : each)}>
            {textOf(`servers.tag.${each}`)}
          </Chip>
        ))}
      </div>
    </div>
  );
}

/** The servers that the catalog lists, searched by name, edition and kind of play; joining one asks first. */
export function CatalogServers() {
  const [typed, setTyped] = useState('');
  const [edition, setEdition] = useState<ServerEdition | null>('java');
  const [tag, setTag] = useState<ServerTag | null>(null);
  const [range, setRange] = useState<[number, number]>([0, -1]);
  const query = serverSearch(useDebounced(typed.trim()), tag);
  const pages = useInfiniteQuery({
    queryKey: ['hubservers', query, edition],
    queryFn: ({ pageParam }) => api.hubList({ req: { kind: 'servers', query, page: pageParam, limit: PAGE, edition } }),
    initialPageParam: 0,
    getNextPageParam: (last) => (last.more ? last.page + 1 : undefined),
    staleTime: 2 * MINUTE_MS,
    retry: false,
  });
  const servers = pages.data?.pages.flatMap(({ hits }) => hits) ?? [];
  const pings = useCatalogPings(servers.slice(range[0], range[1] + 1));
  const total = pages.data?.pages[0]?.total;

  const onRange = (first: number, last: number) => {
    setRange([first, last]);
    if (nearEnd(last, servers.length, ROWS_BEFORE_NEXT_PAGE) && pages.hasNextPage && !pages.isFetchingNextPage) {
      void pages.fetchNextPage();
    }
  };
  return (
    <Panel
      title={textOf('servers.hubTitle')}
      subtitle={total !== undefined && countText('servers.found', total)}
      actions={<SearchField label={textOf('servers.hubSearch')} value={typed} onChange={setTyped} />}
    >
      <Filters edition={edition} onEdition={setEdition} tag={tag} onTag={setTag} />
      <CatalogLoaded query={pages}>
        {() =>
          servers.length === 0 ? (
            <p className="hint">{textOf(query ? 'disc.noResults' : 'servers.hubNoneYet')}</p>
          ) : (
            <VirtualList
              className="catalog-server-list"
              label={textOf('servers.hubTitle')}
              items={servers}
              rowHeight={ROW_PX}
              overscan={EXTRA_ROWS}
              fit
              keyOf={(server) => server.id}
              onRange={onRange}
            >
              {(server) => <ServerRow server={server} ping={pings.get(serverAddress(server))} />}
            </VirtualList>
          )
        }
      </CatalogLoaded>
    </Panel>
  );
}
