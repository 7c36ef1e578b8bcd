// Which catalog entry's action waits for the player's confirmation.
import { api } from '../../api/bridge';
import type { HubCard, HubFileView, InstanceView } from '../../api/generated';
import { contentKindOf } from './catalog';
import { createStore } from '../../stores/store';
import { toastFailure } from '../../stores/toasts';

interface CatalogAction {
  item: HubCard;
  /** It came from a link, which anyone can make. */
  viaLink: boolean;
  /** Counts the openings: each one, even of the same entry, is a new question. */
  serial: number;
}

export const catalogActionDialog = createStore<CatalogAction | null>(null);

let openings = 0;

/** Asks before the entry's action is done; one entry at a time, the newest wins. */
export function openCatalogAction(item: HubCard, viaLink = false): void {
  openings += 1;
  catalogActionDialog.set({ item, viaLink, serial: openings });
}

/** Reads the entry first; a failure says so, and offers to read it again. */
export function openCatalogEntry(id: string): void {
  toastFailure(
    api.hubItem({ id }).then((item) => openCatalogAction(item)),
    () => openCatalogEntry(id),
  );
}

export function dataText(card: Pick<HubCard, 'data'>, key: string): string | undefined {
  const data = card.data as Record<string, unknown> | null;
  const value = data && typeof data === 'object' ? data[key] : undefined;
  if (typeof value === 'number' && Number.isInteger(value)) return String(value);
  return typeof value === 'string' ? value : undefined;
}

/** The game version that a seed or server is for. */
export function targetVersion(card: Pick<HubCard, 'data' | 'mc'>): string {
  return dataText(card, 'mc') ?? card.mc[0] ?? '';
}

export function editionOf(card: Pick<HubCard, 'data' | 'edition'>): string {
  return dataText(card, 'edition') ?? card.edition ?? 'java';
}

/** The game versions that a server lets in: the list in its data, else those of the entry. */
function serverVersions(card: Pick<HubCard, 'data' | 'mc'>): string[] {
  const data = card.data as Record<string, unknown> | null;
  const listed = data && typeof data === 'object' ? data.mc : undefined;
  return Array.isArray(listed) ? listed.filter((version) => typeof version === 'string') : card.mc;
}

/** The instances that the action may go to; the first of them is offered first. */
export function candidates(
  item: Pick<HubCard, 'action' | 'kind' | 'data' | 'mc'>,
  instances: InstanceView[],
): InstanceView[] {
  switch (item.action) {
    case 'seed.play':
      return instances.filter(({ mc }) => mc === targetVersion(item));
    case 'content.install':
      return contentKindOf(item.kind) === 'mod'
        ? instances.filter(({ loader }) => loader.loader !== 'vanilla')
        : instances;
    case 'model.install':
      return instances.filter(({ loader }) => loader.loader !== 'vanilla');
    case 'server.join': {
      const versions = serverVersions(item);
      const joins = ({ mc }: InstanceView) =>
        versions.some((version) => mc === version || mc.startsWith(`${version}.`));
      return [...instances.filter(joins), ...instances.filter((instance) => !joins(instance))];
    }
    default:
      return instances;
  }
}

/** "host", or "host:port" unless the port is the game's own. */
export function serverAddress(card: Pick<HubCard, 'data'>): string {
  const host = dataText(card, 'host') ?? '';
  const port = Number(dataText(card, 'port') ?? 25565);
  return port === 25565 ? host : `${host}:${port}`;
}

const NEW_INSTANCE_LOADERS = ['fabric', 'neoforge', 'forge', 'quilt'] as const;

export interface BestFile {
  mc: string;
  loader: (typeof NEW_INSTANCE_LOADERS)[number];
  md5: string;
  name: string;
}

/** The file of a mod that a new instance would take: the newest release and the likeliest loader that it names. */
export function bestCatalogFile(
  files: Pick<HubFileView, 'md5' | 'name' | 'mc' | 'loaders' | 'install'>[],
  releases: string[],
): BestFile | undefined {
  let best: { rank: number; file: BestFile } | undefined;
  for (const { md5, name, mc, loaders, install } of files) {
    if (!install) continue;
    for (const version of mc) {
      const release = releases.indexOf(version);
      if (release < 0) continue;
      for (const [index, loader] of NEW_INSTANCE_LOADERS.entries()) {
        const rank = release * 10 + index;
        if (loaders.includes(loader) && (!best || rank < best.rank)) {
          best = { rank, file: { mc: version, loader, md5, name } };
        }
      }
    }
  }
  return best?.file;
}
