// The catalog's look-up of an instance's mods: which of them it knows, and what it holds for each.
import { queryOptions } from '@tanstack/react-query';
import { api } from '../../../api/bridge';
import type { LookupEntry, LookupMod } from '../../../api/generated';
import { MINUTE_MS } from '../../../stores/queryClient';

export const GAME_MODID = 'minecraft';
const SHOWN_WITHOUT = 8;

export function lookupQuery(id: string, contentCount: number) {
  return queryOptions({
    queryKey: ['lookup', id, contentCount],
    queryFn: () => api.lookupInstance({ id }),
    staleTime: 5 * MINUTE_MS,
    retry: false,
  });
}

interface LookupSearchArgs {
  modid: string;
  q: string;
  kind: string | null;
  page: number;
}

export function lookupSearchQuery({ modid, q, kind, page }: LookupSearchArgs) {
  return queryOptions({
    queryKey: ['lksearch', modid, q, kind, page],
    queryFn: () => api.lookupSearch({ modid, q, kind, page }),
    staleTime: 5 * MINUTE_MS,
    retry: false,
  });
}

export function lookupItemQuery(id: string) {
  return queryOptions({
    queryKey: ['lkitem', id],
    queryFn: () => api.lookupItem({ id }),
    staleTime: 30 * MINUTE_MS,
    retry: false,
  });
}

export function entryCount(mod: Pick<LookupMod, 'sections'>): number {
  return mod.sections.reduce((sum, { count }) => sum + count, 0);
}

/** "a, b, c" of the first few, and "…" when there are more. */
export function someNames(names: string[]): string {
  const shown = names.slice(0, SHOWN_WITHOUT).join(', ');
  return names.length > SHOWN_WITHOUT ? `${shown}…` : shown;
}

/** "minecraft:oak_log" as "Oak Log". */
export function itemTitle(id: string): string {
  const name = id.slice(id.lastIndexOf(':') + 1).replace(/^#/, '');
  return name
    .split(/[_/]/)
    .filter(Boolean)
    .map((word) => word[0]!.toUpperCase() + word.slice(1))
    .join(' ');
}

/** The back end lets through only pictures of the maker's file host. */
export function pictureOf(entry: Pick<LookupEntry, 'thumb'>, image = ''): string | null {
  const url = image || entry.thumb;
  return url.startsWith('https://') ? url : null;
}

/** Whether there are pages before or after this one. */
export function hasPages(page: number, limit: number, total: number): boolean {
  return page > 1 || page * limit < total;
}
