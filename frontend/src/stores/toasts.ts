import { toErrorInfo } from '../api/errors';
import type { ErrorInfo } from '../api/generated';
import { textOf } from '../i18n';
import { createStore } from './store';

const MOST_TOASTS = 4;
const OK_TOAST_MS = 5000;

export interface Toast {
  kind: 'ok' | 'warn' | 'bad';
  title: string;
  /** May hold line breaks. */
  body?: string;
  error?: ErrorInfo;
  retry?: () => void;
  /** The failed job whose retry the toast offers, if whoever started the job gave one. */
  retryOfJob?: number;
  /** The path of a game log. */
  logs?: string;
  /** The instance whose crash the toast tells of. */
  crashOf?: string;
}

export const toasts = createStore<readonly (Toast & { id: number })[]>([]);
let lastId = 0;

export function dismissToast(id: number): void {
  toasts.set(toasts.get().filter((toast) => toast.id !== id));
}

/** Good news goes away by itself; anything else stays until it is dismissed or pushed out. */
export function pushToast(toast: Toast): void {
  const id = ++lastId;
  toasts.set([...toasts.get(), { ...toast, id }].slice(-MOST_TOASTS));
  if (toast.kind === 'ok') setTimeout(() => dismissToast(id), OK_TOAST_MS);
}

/** While an instance's crash is on screen, toasts of that crash would only repeat it: they go, and so do later ones. */
export function withoutCrashToastsOf(instanceId: string): () => void {
  const drop = () => {
    const kept = toasts.get().filter(({ crashOf }) => crashOf !== instanceId);
    if (kept.length < toasts.get().length) toasts.set(kept);
  };
  drop();
  return toasts.subscribe(drop);
}

export function toastError(thrown: unknown, retry?: () => void): void {
  pushToast({ kind: 'bad', title: textOf('err.title'), error: toErrorInfo(thrown), retry });
}

/** Lets an action run and raises a toast if it fails. */
export function toastFailure(action: Promise<unknown>, retry?: () => void): void {
  action.catch((thrown) => toastError(thrown, retry));
}
