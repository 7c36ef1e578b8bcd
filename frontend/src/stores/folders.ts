import { api } from '../api/bridge';
import { toastFailure } from './toasts';

/** Shows the data folder, or one of an instance's, in the file manager. */
export function openFolder(what: 'data'): void;
export function openFolder(what: 'instance' | 'saves' | 'logs', instance: string): void;
export function openFolder(what: string, instance?: string): void {
  toastFailure(api.openFolder({ what, instance }));
}

/** Shows the folder of a game log, which lies at logs/<instance>/<file>. Any other path is ignored. */
export function openLogsOf(path: string): void {
  const instance = /(?:^|\/)logs\/([^/]+)\/[^/]+$/.exec(path)?.[1];
  if (instance) openFolder('logs', instance);
}
