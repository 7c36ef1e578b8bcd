import { useQuery } from '@tanstack/react-query';
import { ArrowRight } from 'lucide-react';
import { api } from '../../../api/bridge';
import type { LookupItem, PokeStats, Recipe } from '../../../api/generated';
import { textOf } from '../../../i18n';
import { toastFailure } from '../../../stores/toasts';
import { Button, Dialog, Loaded, Tag, Thumb } from '../../../ui';
import { itemTitle, lookupItemQuery, pictureOf } from './guides';

const STATS = ['hp', 'atk', 'def', 'spa', 'spd', 'spe'] as const;
const MAX_STAT = 255;
const LINKS_SHOWN = 2;
/** Fields that the stats already show. */
const STAT_FIELDS = ['Type', 'Abilities', 'Base Stat Total'];

const open = (url: string) => toastFailure(api.openKvn({ url }));

function Stats({ stats }: { stats: PokeStats }) {
  return (
    <div className="guide-stats">
      {STATS.map((stat) => (
        <div key={stat} className="guide-stat">
          <span className="hint">{textOf(`lk.stat.${stat}`)}</span>
          <span className="guide-stat-bar">
            <span style={{ inlineSize: `${Math.min(100, (stats[stat] / MAX_STAT) * 100)}%` }} />
          </span>
          <span>{stats[stat]}</span>
        </div>
      ))}
      <span className="hint">{textOf('lk.stat.total', { n: stats.total })}</span>
    </div>
  );
}

function Cell({ item }: { item: string | null }) {
  return (
    <span className="guide-cell" title={item ?? undefined}>
      {item ? itemTitle(item) : ''}
    </span>
  );
}

function RecipeView({ recipe }: { recipe: Recipe }) {
  const output = recipe.output;
  return (
    <div className="stack tight">
      <span className="hint">
        {recipe.station}
        {!recipe.shaped && ` · ${textOf('lk.shapeless')}`}
      </span>
      <div className="cluster">
        {recipe.grid ? (
          <div className="guide-grid">
            {recipe.grid.flat().map((item, index) => (
              <Cell key={index} item={item} />
            ))}
          </div>
        ) : (
          <ul className="guide-ingredients">
            {recipe.ingredients.map(({ item, count }) => (
              <li key={item}>{`${count}× ${itemTitle(item)}`}</li>
            ))}
          </ul>
        )}
        {output && (
          <>
            <ArrowRight size={16} aria-hidden />
            <span>{itemTitle(output.item) + (output.count > 1 ? ` ×${output.count}` : '')}</span>
          </>
        )}
      </div>
    </div>
  );
}

function ItemView({ item }: { item: LookupItem }) {
  const fields = item.stats ? item.fields.filter(({ label }) => !STAT_FIELDS.includes(label)) : item.fields;
  const byline = [item.mod_name, item.section_label].filter(Boolean).join(' · ');
  return (
    <div className="stack">
      <div className="cluster">
        <Thumb src={pictureOf(item, item.image)} name={item.title} size={64} />
        <div className="stack tight grow">
          {byline && <span className="hint">{byline}</span>}
          {item.types.length > 0 && (
            <span className="cluster tight">
              {item.types.map((type) => (
                <Tag key={type}>{type}</Tag>
              ))}
            </span>
          )}
        </div>
      </div>
      {item.summary && (
        <p>
          <bdi>{item.summary}</bdi>
        </p>
      )}
      {item.stats && <Stats stats={item.stats} />}
      {item.abilities.length > 0 && (
        <p>
          <span className="hint">{textOf('lk.abilities')} </span>
          {item.abilities.map(({ name, hidden }) => (hidden ? `${name} (${textOf('lk.hidden')})` : name)).join(', ')}
        </p>
      )}
      {item.evolutions.length > 0 && (
        <p>
          <span className="hint">{textOf('lk.evolves')} </span>
          {item.evolutions.map(({ to, method }) => `${to} (${method})`).join(' · ')}
        </p>
      )}
      {item.recipe && <RecipeView recipe={item.recipe} />}
      {fields.length > 0 && (
        <dl className="guide-fields">
          {fields.map(({ label, value }) => (
            <div key={label}>
              <dt className="hint">{label}</dt>
              <dd>{value}</dd>
            </div>
          ))}
        </dl>
      )}
      {item.text_only && <p className="hint">{textOf('lk.textOnly')}</p>}
    </div>
  );
}

/** One entry of the look-up, opened from its card. */
export function EntryDialog({ id, onClose }: { id: string; onClose: () => void }) {
  const item = useQuery(lookupItemQuery(id));
  const links = (item.data?.links ?? []).filter(({ rel }) => rel !== 'source').slice(0, LINKS_SHOWN);
  const page = item.data?.url;
  return (
    <Dialog
      title={item.data?.title ?? textOf('app.loading')}
      onClose={onClose}
      actions={
        <>
          {links.map(({ rel, title, url }) => (
            <Button key={url} onClick={() => open(url)}>
              {rel === 'wiki' ? textOf('lk.wiki') : title}
            </Button>
          ))}
          <Button onClick={onClose}>{textOf('act.close')}</Button>
          {page && (
            <Button variant="primary" onClick={() => open(page)}>
              {textOf('hub.openOnKvn')}
            </Button>
          )}
        </>
      }
    >
      <Loaded query={item}>{(data) => <ItemView item={data} />}</Loaded>
    </Dialog>
  );
}
