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
