// Files that only a browser may fetch: which instance's are shown, and the jobs that leave some behind.
import { queryOptions } from '@tanstack/react-query';
import { api } from '../api/bridge';
import type { TaskInfo } from '../api/generated';
import { Notes } from './notes';
import { SECOND_MS } from './queryClient';
import { createStore } from './store';

const MANUAL_FRESH_MS = 5 * SECOND_MS;

/** The files that wait to be downloaded by hand, read again with each new read of the instance's content. */
export function manualDownloadsQuery(instance: string, contentTime?: number) {
  return queryOptions({
    queryKey: ['cfmanual', instance, contentTime ?? null],
    queryFn: () => api.cfManualList({ instance }),
    staleTime: MANUAL_FRESH_MS,
  });
}

/**
 * The instance whose browser-only downloads are shown, if any. Set even while no screen shows it (the first run,
 * or a page rebuilt after the tray), so that the dialog opens as soon as the main layout does.
 */
export const manualDownloadsDialog = createStore<string | null>(null);

export function openManualDownloads(instance: string): void {
  manualDownloadsDialog.set(instance);
}

/** Opens the dialog for a job that ended with files left to the browser. */
export function offerManualDownloadsOf({ state, instanceId, notes }: TaskInfo): void {
  const found = new Notes(notes);
  // A pack names the instance it made; an install into an instance belongs to it.
  const target = found.value('instance') ?? instanceId;
  if (state === 'done' && target && found.count('cfmanual') > 0) openManualDownloads(target);
}
