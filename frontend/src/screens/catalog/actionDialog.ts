// Which catalog entry's action waits for the player's confirmation.
import type { HubCard } from '../../api/generated';
import { createStore } from '../../stores/store';

export interface CatalogAction {
  item: HubCard;
  /** It came from a link, which anyone can make. */
  viaLink: boolean;
}

export const catalogActionDialog = createStore<CatalogAction | null>(null);

/** Asks before the entry's action is done; one entry at a time, the newest wins. */
export function openCatalogAction(item: HubCard, viaLink = false): void {
  catalogActionDialog.set({ item, viaLink });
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

/** "host", or "host:port" unless the port is the game's own. */
export function serverAddress(card: Pick<HubCard, 'data'>): string {
  const host = dataText(card, 'host') ?? '';
  const port = Number(dataText(card, 'port') ?? 25565);
  return port === 25565 ? host : `${host}:${port}`;
}
