// Which search hits are one project, which fit an instance, and which it already holds.
import type { ContentKind, InstanceView, SearchHit } from '../../api/generated';

/** The tags that say what a project runs on: mod loaders, shader loaders, data packs and server platforms. */
export const LOADER_TAGS = new Set([
  ...['fabric', 'quilt', 'neoforge', 'forge', 'legacyfabric', 'babric', 'liteloader', 'modloader', 'rift'],
  ...['iris', 'optifine', 'canvas', 'vanilla', 'minecraft', 'datapack'],
  ...['bukkit', 'paper', 'spigot', 'folia', 'velocity', 'bungeecord', 'waterfall', 'purpur', 'sponge'],
]);

/** Whether content of this type, tagged and made for these game versions, can go into the instance. */
export function fitsInstance(
  contentType: ContentKind,
  tags: readonly string[],
  versions: readonly string[],
  instance: InstanceView | undefined,
): boolean {
  if (!instance) return false;
  if (contentType === 'modpack') return true;
  if (versions.length > 0 && !versions.includes(instance.mc)) return false;
  if (contentType !== 'mod') return true;
  const loader = instance.loader.loader;
  if (loader === 'vanilla') return false;
  const loaderTags = tags.map((tag) => tag.toLowerCase()).filter((tag) => LOADER_TAGS.has(tag));
  const accepted = loader === 'quilt' ? ['quilt', 'fabric'] : [loader];
  return loaderTags.length === 0 || loaderTags.some((tag) => accepted.includes(tag));
}

/**
 * One row per project over all pages, in the order first seen. A catalog hit for a project already listed from
 * another source is not shown again: the listed row notes that the catalog has it too.
 */
export function mergeSearchHits(pages: readonly (readonly SearchHit[])[]): SearchHit[] {
  const merged: SearchHit[] = [];
  const byKey = new Map<string, number>();
  for (const hit of pages.flat()) {
    const known = hit.keys.map((key) => byKey.get(key)).find((at) => at !== undefined);
    if (known !== undefined) {
      const entry = merged[known]!;
      if (hit.source === 'hubkvn' && entry.source !== 'hubkvn' && !entry.alsokvn) {
        merged[known] = {
          ...entry,
          alsokvn: { id: hit.id, sourceUrl: hit.sourceUrl },
          also: entry.also.includes('hubkvn') ? entry.also : [...entry.also, 'hubkvn'],
          alt: { ...entry.alt, hub: hit.id },
        };
      }
      continue;
    }
    if (merged.some((entry) => entry.source === hit.source && entry.id === hit.id)) continue;
    merged.push(hit);
    for (const key of hit.keys) if (!byKey.has(key)) byKey.set(key, merged.length - 1);
  }
  return merged;
}

/** Whether the instance holds the hit's project, from whichever source it came. */
export function isInstalled(hit: Pick<SearchHit, 'id' | 'alt'>, instance: InstanceView | undefined): boolean {
  const ids = [hit.id, hit.alt.mr, hit.alt.hub, hit.alt.cf === null ? null : String(hit.alt.cf)];
  return instance?.content.some(({ projectId }) => ids.includes(projectId)) ?? false;
}

/** The route's id of a hit's project page. */
export function projectRouteId(hit: Pick<SearchHit, 'id' | 'source'>): string {
  return hit.source === 'curseforge' ? `cf:${hit.id}` : hit.id;
}
