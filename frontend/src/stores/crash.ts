import { queryOptions } from '@tanstack/react-query';
import { api } from '../api/bridge';
import { invalidate } from './queryClient';

export function lastCrashQuery(id: string) {
  return queryOptions({ queryKey: ['lastcrash', id], queryFn: () => api.lastCrash({ id }) });
}

export async function dismissCrash(id: string): Promise<void> {
  await api.dismissCrash({ id });
  await invalidate(['lastcrash', id]);
}

/** A known crash like the one recorded `at`, which the back end looks for once and then keeps in the record. */
export function similarCrashQuery(id: string, at: string, wanted: boolean) {
  return queryOptions({
    queryKey: ['crashsimilar', id, at],
    queryFn: () => api.crashSimilar({ id }),
    enabled: wanted,
    staleTime: Infinity,
    retry: false,
  });
}
