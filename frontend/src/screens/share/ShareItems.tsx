import type { ShareItem } from '../../api/generated';
import { textOf } from '../../i18n';
import { Tag } from '../../ui';
import { SourceBadge } from '../discover/SourceBadge';
import { itemLabel, kindLabel } from './share';

const BADGED = new Set(['hubkvn', 'modrinth']);

/** The files of a manifest, each with where it comes from. */
export function ShareItems({ items }: { items: ShareItem[] }) {
  if (items.length === 0) return <p className="hint">{textOf('share.nothing')}</p>;
  return (
    <ul className="share-items">
      {items.map((item, index) => (
        <li key={`${index}-${item.sha1 ?? item.id}`}>
          <span className="truncate grow">{itemLabel(item)}</span>
          {BADGED.has(item.source) ? <SourceBadge source={item.source} /> : <Tag>{item.source}</Tag>}
          <span className="hint">{kindLabel(item.kind)}</span>
        </li>
      ))}
    </ul>
  );
}
