import { useQuery } from '@tanstack/react-query';
import { api } from '../../api/bridge';
import type { HubCard, HubHomeView } from '../../api/generated';
import { textOf } from '../../i18n';
import { formatDate, joinFacts } from '../../i18n/format';
import { toastFailure } from '../../stores/toasts';
import { Button, Panel, Row, Spinner, Tag, Thumb } from '../../ui';
import { loaderTags, versionRange } from '../discover/HitRow';
import { dataText, editionOf, openCatalogAction } from './actionDialog';
import { CatalogLoaded } from './CatalogLoaded';
import { catalogHostLabel, homeFeedQuery, kindName } from './catalog';
import './catalog.css';

const DAY_MS = 24 * 60 * 60 * 1000;

function edition(card: HubCard): string {
  return editionOf(card) === 'bedrock' ? 'Bedrock' : 'Java';
}

function cardMeta(card: HubCard): string {
  if (card.kind === 'seed') {
    const version = `${edition(card)} ${dataText(card, 'mc') ?? card.mc[0] ?? ''}`.trim();
    return joinFacts(textOf('home.seed'), version, textOf('hub.do.seed.play'));
  }
  if (card.kind === 'skin') return joinFacts(textOf('home.skin'), card.author);
  return joinFacts(kindName(card.kind), ...loaderTags(card.loaders), versionRange(card.mc));
}

/** "Today", "3 days ago", or the date. */
export function newsAge(updated: string, now = Date.now()): string {
  const time = Date.parse(updated);
  if (Number.isNaN(time)) return '';
  const age = now - time;
  if (age < 0 || age >= 14 * DAY_MS) return formatDate(updated);
  if (age < 2 * DAY_MS) return textOf('home.recent');
  return textOf('home.daysAgo', { n: Math.floor(age / DAY_MS) });
}

function Card({ card }: { card: HubCard }) {
  return (
    <button type="button" className="catalog-card" onClick={() => openCatalogAction(card)}>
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

function Cards({ title, cards }: { title: string; cards: HubCard[] }) {
  if (cards.length === 0) return null;
  return (
    <section className="catalog-section">
      <h2>{title}</h2>
      <div className="catalog-cards">
        {cards.map((card) => (
          <Card key={card.id} card={card} />
        ))}
      </div>
    </section>
  );
}

function News({ items }: { items: HubCard[] }) {
  if (items.length === 0) return null;
  return (
    <Panel title={textOf('home.news')}>
      {items.map((item) => (
        <Row
          key={item.id}
          picture={<Thumb src={item.thumb || null} name={item.title} />}
          title={item.title}
          detail={joinFacts(catalogHostLabel(item), newsAge(item.updated))}
        >
          {item.sourceUrl && (
            <Button size="small" onClick={() => toastFailure(api.openKvn({ url: item.sourceUrl }))}>
              {textOf('home.read')}
            </Button>
          )}
        </Row>
      ))}
    </Panel>
  );
}

function Servers({ servers }: { servers: HubCard[] }) {
  if (servers.length === 0) return null;
  return (
    <Panel title={textOf('home.servers')}>
      {servers.map((server) => {
        const online = server.players?.online;
        const thumb = server.thumb.endsWith('/404.png') ? null : server.thumb || null;
        return (
          <Row
            key={server.id}
            picture={<Thumb src={thumb} name={server.title} />}
            title={server.title}
            tags={<Tag>{edition(server)}</Tag>}
            detail={joinFacts(
              typeof online === 'number' && textOf('home.online', { n: online }),
              dataText(server, 'host'),
            )}
          >
            <Button size="small" onClick={() => openCatalogAction(server)}>
              {textOf('servers.join')}
            </Button>
          </Row>
        );
      })}
    </Panel>
  );
}

function Feed({ feed }: { feed: HubHomeView }) {
  const { featured, newContent, news, seeds, servers, generated, source } = feed;
  return (
    <div className="stack home-catalog">
      <Cards title={textOf('home.popular')} cards={featured.slice(0, 8)} />
      <Cards title={textOf('home.new')} cards={newContent.slice(0, 4)} />
      <News items={news.slice(0, 6)} />
      <Cards title={textOf('home.seeds')} cards={seeds.slice(0, 4)} />
      <Servers servers={servers.slice(0, 4)} />
      <p className="hint">{textOf('home.source', { src: source, time: generated ? formatDate(generated) : '—' })}</p>
    </div>
  );
}

/** The catalog's part of Home. When the catalog cannot be reached it says so in one line, and Home stays usable. */
export function HomeCatalog() {
  const feed = useQuery(homeFeedQuery);
  if (!feed.data && !feed.error) {
    return (
      <div className="loading" role="status">
        <Spinner />
        {textOf('home.loadingCatalog')}
      </div>
    );
  }
  return <CatalogLoaded query={feed}>{(data) => <Feed feed={data} />}</CatalogLoaded>;
}
