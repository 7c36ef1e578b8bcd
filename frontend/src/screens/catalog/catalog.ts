// The maker's catalog as the pages read it, and installing one of its entries.
import { queryOptions } from '@tanstack/react-query';
import { api } from '../../api/bridge';
import type { ContentKind, HubCard, InstanceView } from '../../api/generated';
import { textOf } from '../../i18n';
import { installProject } from '../../stores/content';
import { MINUTE_MS, queryClient } from '../../stores/queryClient';
import { createStore } from '../../stores/store';
import { toastFailure } from '../../stores/toasts';

export const homeFeedQuery = queryOptions({
  queryKey: ['hubhome'],
  queryFn: () => api.hubHome(),
  staleTime: 5 * MINUTE_MS,
  retry: false,
});

/** An entry with its files; asked for no instance, it changes only as the catalog does. */
export function catalogProjectQuery(id: string, instance: string | null) {
  return queryOptions({
    queryKey: ['hubproject', id, instance],
    queryFn: () => api.hubProject({ id, instance }),
    staleTime: instance === null ? 10 * MINUTE_MS : MINUTE_MS,
    retry: instance === null ? 1 : false,
  });
}

/** Which of an entry's files would go into the instance, if any. */
export function catalogPlanQuery(id: string, instance: string) {
  return queryOptions({
    queryKey: ['hubplan', id, instance],
    queryFn: () => api.hubPlan({ id, instance }),
    staleTime: MINUTE_MS,
  });
}

/** A skin or cape of the catalog as a data URL, read once while the page lives. */
export function catalogTextureQuery(url: string | undefined) {
  return queryOptions({
    queryKey: ['hubtex', url],
    queryFn: () => api.hubTexture({ url: url! }),
    enabled: url !== undefined,
    staleTime: Infinity,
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

/** The screens that hold the entries of these kinds, whose names serve as the kind's name. */
const SCREENS = { tool: 'nav.tools', server: 'nav.servers', skin: 'nav.skins' } as const;

/** A catalog kind in the player's words; one the launcher has no word for is shown as the catalog names it. */
export function kindName(kind: string): string {
  const content = contentKindOf(kind);
  if (content) return textOf(`disc.type.${content}`);
  return Object.hasOwn(SCREENS, kind) ? textOf(SCREENS[kind as keyof typeof SCREENS]) : kind;
}

/** Where an entry comes from, as its page's host: the catalog's site, or one of its sub-sites. */
export function catalogHostLabel(card: Pick<HubCard, 'sourceUrl' | 'sub'>): string {
  try {
    return new URL(card.sourceUrl).host;
  } catch {
    return card.sub;
  }
}

interface CatalogEntry {
  id: string;
  title: string;
  sourceUrl: string | null;
}

/** An entry that has no file for the instance that it was to go into, while the player reads why. */
export const noFitDialog = createStore<{ entry: CatalogEntry; instance: InstanceView } | null>(null);

/** Installs the entry's file that fits the instance at once; when none fits, says so. */
export function installCatalogEntry(entry: CatalogEntry, instance: InstanceView): void {
  const { id, title } = entry;
  const install = (md5: string) =>
    installProject(id, () => api.installHub({ instance: instance.id, id, md5, title, withIris: false }));
  toastFailure(
    queryClient.fetchQuery(catalogPlanQuery(id, instance.id)).then((plan) => {
      if (plan) install(plan.md5);
      else noFitDialog.set({ entry, instance });
    }),
    () => installCatalogEntry(entry, instance),
  );
}

/** Whether the instance holds the entry. */
export function holdsEntry(instance: InstanceView | undefined, id: string): boolean {
  return instance?.content.some(({ projectId }) => projectId === id) ?? false;
}

/** The catalog's search for servers: the words typed, then the kind of play chosen. */
export function serverSearch(text: string, tag: string | null): string {
  return [text, tag].filter(Boolean).join(' ');
}

/** Whether a list whose last rendered row is `last` has come within `rows` rows of its end. */
export function nearEnd(last: number, count: number, rows: number): boolean {
  return count - 1 - last <= rows;
}

const GRID_COLUMN_PX = 128;
/** The grid's own border and rounding, which no column may take. */
const GRID_EDGE_PX = 4;

/** How many columns of cards a grid of `width` pixels has room for; never fewer than two. */
export function gridColumns(width: number): number {
  return Math.max(2, Math.floor((width - GRID_EDGE_PX) / GRID_COLUMN_PX));
}
