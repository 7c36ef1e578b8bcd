import { QueryClient, type QueryKey } from '@tanstack/react-query';
import type { CommandError } from '../api/errors';

declare module '@tanstack/react-query' {
  interface Register {
    defaultError: CommandError;
  }
}

export const SECOND_MS = 1000;
export const MINUTE_MS = 60 * SECOND_MS;

/** The cache that every read command goes through. */
export const queryClient = new QueryClient({
  defaultOptions: {
    // Commands are local calls: they must not pause when the web view believes itself offline.
    queries: { networkMode: 'always', retry: 1, refetchOnWindowFocus: false },
    mutations: { networkMode: 'always' },
  },
});

/** Reads again whatever is shown under these keys, and everything below them. Never rejects. */
export async function invalidate(...keys: QueryKey[]): Promise<void> {
  await Promise.all(keys.map((queryKey) => queryClient.invalidateQueries({ queryKey })));
}
