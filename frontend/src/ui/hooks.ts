import { useEffect, useState } from 'react';
import { toErrorInfo } from '../api/errors';
import type { ErrorInfo } from '../api/generated';

const TYPING_PAUSE_MS = 300;
const FLASH_MS = 1500;
/** Something may be shown just where the player is about to click; what it offers takes no click before this. */
const ARMING_MS = 700;

export interface Action<Args extends unknown[]> {
  run: (...args: Args) => void;
  busy: boolean;
  /** The failure of the latest run. */
  error?: ErrorInfo;
  clearError: () => void;
}

/** An action behind a button. Show its `error` in place, or pass `toastError` as `onError`. */
export function useAction<Args extends unknown[]>(
  action: (...args: Args) => Promise<unknown>,
  onError?: (error: ErrorInfo) => void,
): Action<Args> {
  const [state, setState] = useState<{ busy: boolean; error?: ErrorInfo }>({ busy: false });

  function fail(thrown: unknown) {
    const error = toErrorInfo(thrown);
    setState({ busy: false, error });
    onError?.(error);
  }

  function run(...args: Args) {
    setState({ busy: true });
    action(...args).then(() => setState({ busy: false }), fail);
  }

  return { ...state, run, clearError: () => setState(({ busy }) => ({ busy })) };
}

/** The value as it was when it last stopped changing. */
export function useDebounced<T>(value: T, pauseMs = TYPING_PAUSE_MS): T {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(value), pauseMs);
    return () => clearTimeout(timer);
  }, [value, pauseMs]);
  return settled;
}

/** A flag that falls by itself shortly after it is raised, for "Saved" and "Copied". */
export function useFlash(): [shown: boolean, flash: () => void] {
  const [flashes, setFlashes] = useState(0);
  useEffect(() => {
    if (flashes === 0) return;
    const timer = setTimeout(() => setFlashes(0), FLASH_MS);
    return () => clearTimeout(timer);
  }, [flashes]);
  return [flashes > 0, () => setFlashes((count) => count + 1)];
}

/** Whether what was shown as `serial` has been on screen long enough to be read; each new serial starts again. */
export function useArmed(serial: number): boolean {
  const [armed, setArmed] = useState<number>();
  useEffect(() => {
    const timer = setTimeout(() => setArmed(serial), ARMING_MS);
    return () => clearTimeout(timer);
  }, [serial]);
  return armed === serial;
}
