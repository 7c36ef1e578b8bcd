// The rules of the messages between a framed tool and its tool page: who may send them, and what a file offered
// must be. Nothing here calls the back end.
import type { SaveProtocol } from '../api/generated';

export const PROTOCOL_VERSION = 1;
const MAX_ID_CHARS = 64;
export const MAX_NAME_CHARS = 200;
export const MAX_PART_BYTES = 4 * 1024 * 1024;
/** For a kind that the protocol gives no limit. */
const DEFAULT_LIMIT = 64 * 1024 * 1024;
/** Worlds and Bedrock packs in parts may be this large, whatever the protocol says. */
export const LARGE_LIMIT = 512 * 1024 * 1024;
const LARGE_KINDS = new Set(['world', 'bedrock']);
/** Saved from text alone, and never sent in parts. */
export const TEXT_KINDS = new Set(['command', 'text']);
export const FRAME_SANDBOX = 'allow-scripts allow-same-origin allow-forms allow-downloads allow-popups';
const FRAME_PARAMETER = 'q7launcher';

export type SaveErrorCode = 'rejected' | 'too_large' | 'bad_kind' | 'cancelled' | 'io';

/** The maker's site over https: the domain itself or one label below it. */
export function isMakerOrigin(origin: string, domain: string): boolean {
  if (origin === `https://${domain}`) return true;
  const suffix = `.${domain}`;
  if (!origin.startsWith('https://') || !origin.endsWith(suffix)) return false;
  const label = origin.slice('https://'.length, -suffix.length);
  return /^[a-z0-9][a-z0-9-]{0,39}$/.test(label);
}

function isHostUnder(host: string, domain: string): boolean {
  return host === domain || host.endsWith(`.${domain}`);
}

/** The page to frame, with the parameter that tells it where it runs; none unless it is on the maker's site. */
export function frameUrl(address: string, domain: string): string | undefined {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return undefined;
  }
  if (url.protocol !== 'https:' || !isHostUnder(url.hostname, domain)) return undefined;
  if (url.searchParams.get(FRAME_PARAMETER) !== '1') url.searchParams.append(FRAME_PARAMETER, '1');
  return url.href;
}

/** A link offered for download, on the maker's site or on a host of its file-delivery domain (not the domain itself). */
export function isMakerLink(address: string, domain: string, filesDomain: string): boolean {
  try {
    const url = new URL(address);
    return url.protocol === 'https:' && (isHostUnder(url.hostname, domain) || url.hostname.endsWith(`.${filesDomain}`));
  } catch {
    return false;
  }
}

/** The last part of the link's path, decoded; none when it does not decode. */
export function nameOfLink(address: string): string | undefined {
  const segment = new URL(address).pathname.split('/').pop() ?? '';
  try {
    return decodeURIComponent(segment);
  } catch {
    return undefined;
  }
}

export function isOfferId(id: unknown): id is string {
  return typeof id === 'string' && id.length >= 1 && id.length <= MAX_ID_CHARS;
}

export function cutName(name: unknown): string {
  return typeof name === 'string' ? [...name].slice(0, MAX_NAME_CHARS).join('') : '';
}

export function kindsOf(protocol: SaveProtocol): string[] {
  return Object.keys(protocol.kinds ?? {});
}

export function takesKind(protocol: SaveProtocol, kind: unknown): kind is string {
  return typeof kind === 'string' && Object.hasOwn(protocol.kinds ?? {}, kind);
}

/** The most bytes of one file of `kind`; in parts, worlds and Bedrock packs may be larger. */
export function limitOf(protocol: SaveProtocol, kind: string, inParts: boolean): number {
  if (inParts && LARGE_KINDS.has(kind)) return LARGE_LIMIT;
  return protocol.max_bytes?.[kind] ?? DEFAULT_LIMIT;
}

/** Whether the name ends as the kind wants; a kind with no endings takes any name. */
export function nameFits(protocol: SaveProtocol, kind: string, name: string): boolean {
  const endings = protocol.kinds?.[kind] ?? [];
  const lower = name.toLowerCase();
  return endings.length === 0 || endings.some((ending) => lower.endsWith(ending.toLowerCase()));
}

/** Binary data as the bytes that it shows: a typed array's own, not the whole buffer under it. */
export function bytesOf(data: unknown): Uint8Array<ArrayBuffer> | undefined {
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (ArrayBuffer.isView(data) && data.buffer instanceof ArrayBuffer) {
    return new Uint8Array(data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength));
  }
  return undefined;
}

/** What the tool is told of a failed command: the save error it carries, else "io". */
export function saveErrorOf(context: Record<string, string> | undefined): SaveErrorCode {
  const code = context?.save_error;
  return code === 'rejected' || code === 'too_large' || code === 'bad_kind' ? code : 'io';
}

/** The size of a begin message: the whole part of a finite number, else 0. */
export function announcedSize(size: unknown): number {
  return typeof size === 'number' && Number.isFinite(size) ? Math.trunc(size) : 0;
}

/** Kinds and where the launcher puts them, as the sheet shows it; `<world>` is the chosen world. */
export const DESTINATIONS: Record<string, string> = {
  schematic: 'schematics/',
  structure: 'saves/<world>/generated/minecraft/structures/',
  datapack: 'saves/<world>/datapacks/',
  resourcepack: 'resourcepacks/',
  world: 'saves/',
  function: 'saves/<world>/datapacks/korvane-tools/',
  command: 'korvane/commands.txt',
  text: 'korvane/text.txt',
  banner: 'screenshots/korvane/',
  image: 'screenshots/korvane/',
  song: 'korvane/songs/',
  model: 'korvane/models/',
  mod: 'mods/',
};

export const NEEDS_WORLD = new Set(['structure', 'datapack', 'function']);
