import { queryOptions } from '@tanstack/react-query';
import { api } from '../api/bridge';
import type { Profile, SkinsView, Wardrobe } from '../api/generated';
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
  queryClient.setQueryData(skinsQuery.queryKey, (list: SkinsView | undefined) => list && { ...list, wardrobe });
}

/** A texture of the KVN ID service as a data URL, kept by the launcher once it has been seen. */
export function q7TextureQuery(url: string) {
  return queryOptions({ queryKey: ['q7tex', url], queryFn: () => api.q7idTexture({ url }), staleTime: Infinity });
}

export function q7ProfileQuery(id: string) {
  return queryOptions({ queryKey: ['q7prof', id], queryFn: () => api.q7idProfile({ id }) });
}

export function q7WardrobeQuery(id: string) {
  return queryOptions({ queryKey: ['q7ward', id], queryFn: () => api.q7idWardrobe({ id }) });
}

/** Takes in the profile that a change of a KVN ID's wardrobe answers with; the wardrobe itself is read anew. */
export function keepProfile(account: string, profile: Profile | null): void {
  if (!profile) return;
  queryClient.setQueryData(q7ProfileQuery(account).queryKey, profile);
  void queryClient.invalidateQueries({ queryKey: q7WardrobeQuery(account).queryKey });
}
