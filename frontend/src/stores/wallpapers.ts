// The catalog's wallpapers, behind Home.
import { queryOptions } from '@tanstack/react-query';
import { api } from '../api/bridge';
import type { BgMode } from '../api/generated';
import { MINUTE_MS } from './queryClient';

export function wallpaperQuery(mode: BgMode, id: string | null) {
  return queryOptions({
    queryKey: ['bg', mode, id],
    queryFn: () => api.bgCurrent(),
    staleTime: 60 * MINUTE_MS,
    retry: false,
    enabled: mode !== 'off',
  });
}

export function wallpaperListQuery(page: number) {
  return queryOptions({
    queryKey: ['bglist', page],
    queryFn: () => api.bgList({ page }),
    staleTime: 30 * MINUTE_MS,
    retry: false,
  });
}
