import { type ComponentProps, type MouseEvent, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { classes } from './classes';
import { useOverlay } from './overlay';
import './Popover.css';

const GAP_PX = 8;

export interface PopoverProps extends ComponentProps<'div'> {
  anchor: HTMLElement;
  label: string;
  /** Which of the anchor's edges the popover lines up with. */
  align?: 'start' | 'end';
  onClose: () => void;
}

/** Below the anchor if it fits there, else on the side with more room; never beyond the window. */
function place(popover: HTMLElement, anchor: HTMLElement, align: 'start' | 'end'): void {
  const box = anchor.getBoundingClientRect();
  const roomBelow = innerHeight - box.bottom - 2 * GAP_PX;
  const roomAbove = box.top - 2 * GAP_PX;
  const below = popover.scrollHeight <= roomBelow || roomBelow >= roomAbove;
  const fromLeft = (align === 'start') === (document.dir !== 'rtl');
  const left = fromLeft ? box.left : box.right - popover.offsetWidth;
  Object.assign(popover.style, {
    left: `${Math.max(GAP_PX, Math.min(left, innerWidth - popover.offsetWidth - GAP_PX))}px`,
    top: below ? `${box.bottom + GAP_PX}px` : 'auto',
    bottom: below ? 'auto' : `${innerHeight - box.top + GAP_PX}px`,
    maxHeight: `${below ? roomBelow : roomAbove}px`,
  });
}

/** A floating panel beside the button that opened it; see `usePopover`. */
export function Popover({ anchor, label, align = 'start', onClose, className, ...rest }: PopoverProps) {
  const popover = useRef<HTMLDivElement>(null);
  useOverlay(popover, onClose, (pressed) => !popover.current?.contains(pressed) && !anchor.contains(pressed));

  useLayoutEffect(() => {
    const update = () => place(popover.current!, anchor, align);
    update();
    addEventListener('resize', update);
    return () => removeEventListener('resize', update);
  }, [anchor, align]);

  return createPortal(
    <div
      ref={popover}
      className={classes('popover', className)}
      role="dialog"
      aria-label={label}
      tabIndex={-1}
      {...rest}
    />,
    document.body,
  );
}

/** Ties a popover to its button: `<Button {...trigger} />` and `{opened && <Popover {...opened} />}`. */
export function usePopover() {
  const [anchor, setAnchor] = useState<HTMLElement>();
  return {
    trigger: {
      'aria-haspopup': true,
      'aria-expanded': anchor !== undefined,
      onClick: (event: MouseEvent<HTMLElement>) => setAnchor(anchor ? undefined : event.currentTarget),
    },
    opened: anchor && { anchor, onClose: () => setAnchor(undefined) },
  };
}
