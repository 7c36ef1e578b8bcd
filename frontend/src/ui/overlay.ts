import { type RefObject, useEffectEvent, useLayoutEffect, useState } from 'react';

const CONTROLS = ':is(input, select, button, textarea):enabled';
/** `focusVisible` is newer than the DOM types that TypeScript knows. */
const KEYBOARD_FOCUS = { focusVisible: true } as FocusOptions;
const TAB_STOPS = `${CONTROLS}, a[href], summary, [tabindex="0"]`;

/** The open dialogs and popovers; only the last one answers to keys and clicks. */
const overlays: HTMLElement[] = [];
/** What had the focus before each of them opened. */
const openers = new WeakMap<HTMLElement, Element | null>();

/** What had the focus, and for a dialog that takes the place of another, what had it before that one. */
function focusBefore(): { focused: Element | null; outer: Element | null } {
  const focused = document.activeElement;
  const within = overlays.findLast((overlay) => overlay.contains(focused));
  return { focused, outer: within ? (openers.get(within) ?? null) : null };
}

/**
 * Moves the focus `step` places through the elements that match, wrapping round at the ends. It answers a key, so the
 * focus shows: the web view draws no ring on a button that a script focused.
 */
export function moveFocus(within: Element, selector: string, step: 1 | -1): void {
  const stops = [...within.querySelectorAll<HTMLElement>(selector)];
  const from = stops.indexOf(document.activeElement as HTMLElement);
  stops.at(from < 0 && step < 0 ? -1 : (from + step) % stops.length)?.focus(KEYBOARD_FOCUS);
}

/**
 * What dialogs and popovers share: the focus moves in, stays in and goes back afterwards; Escape closes,
 * and so does a press on whatever `closesOn` accepts.
 */
export function useOverlay(
  ref: RefObject<HTMLElement | null>,
  onClose: () => void,
  closesOn: (pressed: Node) => boolean,
): void {
  const onKeyDown = useEffectEvent((event: KeyboardEvent, overlay: HTMLElement) => {
    if (event.key === 'Escape') onClose();
    // WebKitGTK gives Shift+Tab no key name.
    if (event.key === 'Tab' || event.code === 'Tab') {
      event.preventDefault();
      moveFocus(overlay, TAB_STOPS, event.shiftKey ? -1 : 1);
    }
  });
  const onMouseDown = useEffectEvent((event: MouseEvent) => {
    if (closesOn(event.target as Node)) onClose();
  });
  // Read while the overlay is first drawn: by its effects a field inside with `autoFocus` has taken the focus.
  const [before] = useState(focusBefore);

  useLayoutEffect(() => {
    const overlay = ref.current!;
    const listening = new AbortController();
    const { signal } = listening;
    const isTop = () => overlays.at(-1) === overlay;

    overlays.push(overlay);
    openers.set(overlay, before.focused);
    if (!overlay.contains(document.activeElement)) {
      (overlay.querySelector<HTMLElement>(CONTROLS) ?? overlay).focus({ preventScroll: true });
    }
    document.addEventListener('keydown', (event) => isTop() && onKeyDown(event, overlay), { signal });
    document.addEventListener('mousedown', (event) => isTop() && onMouseDown(event), { signal });

    return () => {
      listening.abort();
      overlays.splice(overlays.indexOf(overlay), 1);
      const opener = before.focused?.isConnected ? before.focused : before.outer;
      if (opener instanceof HTMLElement) opener.focus({ preventScroll: true });
    };
  }, [ref, before]);
}
