// The mod bisect of an instance: its offer, its rounds and its last result.
import { queryOptions } from '@tanstack/react-query';
import { api } from '../api/bridge';
import type { LastCrash } from '../api/generated';
import { invalidate } from './queryClient';

export function bisectQuery(id: string) {
  return queryOptions({ queryKey: ['bisect', id], queryFn: () => api.bisectStatus({ id }) });
}

/** Whether the search offers itself for this crash: no rule explained it, it is not fixed, and there are mods to halve. */
export function offersSearch(crash: LastCrash, mods: number): boolean {
  return !crash.diagnosis && crash.fixed === null && mods >= 2;
}

/** Estimated anew for each crash. */
export function bisectEstimateQuery(id: string, crashAt: string) {
  return queryOptions({
    queryKey: ['bisectEst', id, crashAt],
    queryFn: () => api.bisectEstimate({ id }),
    staleTime: Infinity,
  });
}

export async function afterBisectAction(id: string): Promise<void> {
  await invalidate(['bisect', id], ['lastcrash', id], ['content', id]);
}
