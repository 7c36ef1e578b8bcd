// What the two sides of a share have in common: how a manifest reads, and the dialog that takes a code in.
import type { LoaderKind, ShareItem, ShareManifest } from '../../api/generated';
import { textOf } from '../../i18n';
import { loaderName } from '../../stores/instances';
import { createStore } from '../../stores/store';

/** The code to look up at once; an empty one asks for it. */
export const shareReceiveDialog = createStore<{ code: string } | null>(null);

export function openShareReceive(code = ''): void {
  shareReceiveDialog.set({ code });
}

const LOADERS: Record<string, LoaderKind> = {
  fabric: 'fabric',
  quilt: 'quilt',
  neoforge: 'neoforge',
  forge: 'forge',
  'legacy-fabric': 'legacyfabric',
  babric: 'babric',
};

/** "Fabric 0.16.0 · 1.21.1", or "Vanilla 1.21.1". */
export function loaderLine({ loader, mc }: Pick<ShareManifest, 'loader' | 'mc'>): string {
  const kind = loader ? LOADERS[loader.id] : undefined;
  if (!loader || !kind) return `${loaderName('vanilla')} ${mc}`;
  return [loaderName(kind), loader.version].filter(Boolean).join(' ') + ` · ${mc}`;
}

export function itemLabel({ name, id, sha1 }: ShareItem): string {
  return name ?? id ?? sha1?.slice(0, 12) ?? '?';
}

export function kindLabel(kind: string | null): string {
  return textOf(`share.kind.${kind ?? 'mod'}` as 'share.kind.mod');
}

/** As the game's server list writes it. */
export function hostLabel(host: string, port: number): string {
  return port === 25565 ? host : `${host}:${port}`;
}
