import { queryOptions } from '@tanstack/react-query';
import { api } from '../api/bridge';
import type { SkinsList, Wardrobe } from '../api/generated';
import { queryClient } from './queryClient';

export const skinsQuery = queryOptions({ queryKey: ['skins'], queryFn: () => api.skinsList() });

/** A texture of the wardrobe as a data URL; its hash names its content, so it never goes stale. */
export function skinTextureQuery(hash: string) {
  return queryOptions({
    queryKey: ['skintex', hash],
    queryFn: () => api.skinTexture({ hash }),
    staleTime: Infinity,
  });
}

/** Takes in the wardrobe that a change answers with. */
export function keepWardrobe(wardrobe: Wardrobe): void {
  queryClient.setQueryData(skinsQuery.queryKey, (list: SkinsList | undefined) => list && { ...list, wardrobe });
}
