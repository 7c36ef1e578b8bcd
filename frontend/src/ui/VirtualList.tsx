import { useVirtualizer } from '@tanstack/react-virtual';
import { type ComponentProps, type ReactNode, useEffect, useEffectEvent, useLayoutEffect, useRef } from 'react';
import { classes } from './classes';
import './VirtualList.css';

/** The list's own border, above and below. */
const BORDERS_PX = 2;

interface VirtualListProps<Item> extends Omit<ComponentProps<'div'>, 'children'> {
  label: string;
  items: readonly Item[];
  rowHeight: number;
  /** Rows rendered beyond each edge. */
  overscan?: number;
  /** Keeps the last row in view as the items change. */
  followEnd?: boolean;
  /** Shrinks to its rows while they are fewer than the room it is given. */
  fit?: boolean;
  /** Told which rows are rendered whenever that changes: the place to fetch the next page. */
  onRange?: (first: number, last: number) => void;
  /** Keeps a row's state with its item when items move; by default rows go by position. */
  keyOf?: (item: Item) => string | number;
  children: (item: Item, index: number) => ReactNode;
}

/** A scrolling list of rows of one height that renders only what is in view. */
export function VirtualList<Item>(props: VirtualListProps<Item>) {
  const {
    label,
    items,
    rowHeight,
    overscan = 8,
    followEnd,
    fit,
    onRange,
    keyOf,
    className,
    style,
    children,
    ...rest
  } = props;
  const scroller = useRef<HTMLDivElement>(null);
  const rows = useVirtualizer({
    count: items.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => rowHeight,
    overscan,
  }).getVirtualItems();

  const first = rows[0]?.index;
  const last = rows.at(-1)?.index;
  const reportRange = useEffectEvent((from: number, to: number) => onRange?.(from, to));
  useEffect(() => {
    if (first !== undefined && last !== undefined) reportRange(first, last);
  }, [first, last, items.length]);

  useLayoutEffect(() => {
    if (followEnd) scroller.current?.scrollTo({ top: scroller.current.scrollHeight });
  }, [followEnd, items]);

  return (
    <div
      ref={scroller}
      className={classes('virtual-list', className)}
      tabIndex={0}
      role="list"
      aria-label={label}
      style={fit ? { maxBlockSize: items.length * rowHeight + BORDERS_PX, ...style } : style}
      {...rest}
    >
      <div style={{ blockSize: items.length * rowHeight, paddingBlockStart: rows[0]?.start }}>
        {rows.map(({ index }) => (
          <div key={keyOf?.(items[index]!) ?? index} role="listitem" style={{ blockSize: rowHeight }}>
            {children(items[index]!, index)}
          </div>
        ))}
      </div>
    </div>
  );
}
