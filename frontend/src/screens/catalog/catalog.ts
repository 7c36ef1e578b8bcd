// The maker's catalog as the pages read it, and installing one of its entries.
import { queryOptions } from '@tanstack/react-query';
import { api } from '../../api/bridge';
import type { ContentKind, HubCard, InstanceView } from '../../api/generated';
import { MINUTE_MS } from '../../stores/queryClient';

export const homeFeedQuery = queryOptions({
  queryKey: ['hubhome'],
  queryFn: () => api.hubHome(),
  staleTime: 5 * MINUTE_MS,
  retry: false,
});

export function catalogProjectQuery(id: string, instance: string | null) {
  return queryOptions({
    queryKey: ['hubproject', id, instance],
    queryFn: () => api.hubProject({ id, instance }),
    staleTime: MINUTE_MS,
    retry: false,
  });
}

const KINDS: Record<string, ContentKind> = {
  mod: 'mod',
  modpack: 'modpack',
  resourcepack: 'resourcePack',
  shader: 'shader',
  datapack: 'dataPack',
  world: 'world',
};

/** The content type of a catalog entry's kind, if it is content. */
export function contentKindOf(kind: string): ContentKind | undefined {
  return KINDS[kind];
}

/** Where an entry comes from, as its page's host: the catalog's site, or one of its sub-sites. */
export function catalogHostLabel(card: Pick<HubCard, 'sourceUrl' | 'sub'>): string {
  try {
    return new URL(card.sourceUrl).host;
  } catch {
    return card.sub;
  }
}

/** Whether the instance holds the entry. */
export function holdsEntry(instance: InstanceView | undefined, id: string): boolean {
  return instance?.content.some(({ projectId }) => projectId === id) ?? false;
}
