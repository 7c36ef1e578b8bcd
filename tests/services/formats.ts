import { createHash } from 'node:crypto';
import { crc32, deflateRawSync, deflateSync } from 'node:zlib';

/** Bytes, text, or a value to be written as JSON. */
export type Content = Uint8Array | string | object;

export function bytesOf(content: Content): Buffer {
  if (Buffer.isBuffer(content)) return content;
  if (content instanceof Uint8Array) return Buffer.from(content);
  return Buffer.from(typeof content === 'string' ? content : JSON.stringify(content));
}

export function digest(algorithm: 'md5' | 'sha1' | 'sha256' | 'sha512', content: Content): string {
  return createHash(algorithm).update(bytesOf(content)).digest('hex');
}

/** "a.b:c:1.0:natives" is "a/b/c/1.0/c-1.0-natives.jar". */
export function mavenPath(coordinate: string): string {
  const [group = '', artifact, version, ...classifier] = coordinate.split(':');
  return `${group.replaceAll('.', '/')}/${artifact}/${version}/${[artifact, version, ...classifier].join('-')}.jar`;
}

const u16 = (...values: number[]) => Buffer.from(Uint16Array.from(values).buffer);
const u32 = (...values: number[]) => Buffer.from(Uint32Array.from(values).buffer);
const u32BigEndian = (...values: number[]) => u32(...values).swap32();

/**
 * A ZIP archive or jar, the same bytes for the same files. Names are taken as they are, "../x" too. Stored entries are
 * not packed, so that their bytes do not depend on the version of zlib either. There is no ZIP64 record: past 65,535
 * entries the end record counts them modulo 65,536, as older zip tools do.
 */
export function zip(files: Record<string, Content>, { stored = false } = {}): Buffer {
  const [version, utf8Names, midnight, year1980] = [20, 0x800, 0, 0x21];
  const method = stored ? 0 : 8;
  const entries: Buffer[] = [];
  const directory: Buffer[] = [];
  let offset = 0;
  for (const [path, content] of Object.entries(files)) {
    const name = Buffer.from(path);
    const bytes = bytesOf(content);
    const packed = stored ? bytes : deflateRawSync(bytes);
    const header = Buffer.concat([
      u16(version, utf8Names, method, midnight, year1980),
      u32(crc32(bytes), packed.length, bytes.length),
      u16(name.length, 0),
    ]);
    const entry = Buffer.concat([Buffer.from('PK\x03\x04'), header, name, packed]);
    entries.push(entry);
    directory.push(
      Buffer.concat([Buffer.from('PK\x01\x02'), u16(version), header, u16(0, 0, 0), u32(0, offset), name]),
    );
    offset += entry.length;
  }
  const listing = Buffer.concat(directory);
  const end = [
    Buffer.from('PK\x05\x06'),
    u16(0, 0, entries.length, entries.length),
    u32(listing.length, offset),
    u16(0),
  ];
  return Buffer.concat([...entries, listing, ...end]);
}

export type Rgba = [red: number, green: number, blue: number, alpha: number];

/** How `png` stores the pixels: 8-bit RGBA, a palette with transparency, or 16-bit RGBA. */
export type PngForm = 'rgba' | 'palette' | 'rgba16';

/** A PNG image; each form of the same pixels shows the same picture. */
export function png(
  width: number,
  height: number,
  pixel: (x: number, y: number) => Rgba,
  form: PngForm = 'rgba',
): Buffer {
  const colours: string[] = [];
  const sample = (x: number, y: number): number[] => {
    const rgba = pixel(x, y);
    if (form === 'rgba16') return rgba.flatMap((value) => [value, value]);
    if (form === 'rgba') return rgba;
    const key = rgba.join();
    if (!colours.includes(key)) colours.push(key);
    return [colours.indexOf(key)];
  };
  const rowLength = 1 + sample(0, 0).length * width;
  const rows = Buffer.alloc(rowLength * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const bytes = sample(x, y);
      rows.set(bytes, y * rowLength + 1 + bytes.length * x);
    }
  }
  const chunk = (type: string, ...data: Buffer[]) => {
    const body = Buffer.concat([Buffer.from(type), ...data]);
    return Buffer.concat([u32BigEndian(body.length - type.length), body, u32BigEndian(crc32(body))]);
  };
  const [depth, colourType] = ({ rgba: [8, 6], palette: [8, 3], rgba16: [16, 6] } as const)[form];
  const palette = colours.map((key) => key.split(',').map(Number));
  return Buffer.concat([
    Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'),
    chunk('IHDR', u32BigEndian(width, height), Buffer.from([depth, colourType, 0, 0, 0])),
    ...(form === 'palette'
      ? [
          chunk('PLTE', Buffer.from(palette.flatMap((rgba) => rgba.slice(0, 3)))),
          chunk('tRNS', Buffer.from(palette.map((rgba) => rgba[3] ?? 255))),
        ]
      : []),
    chunk('IDAT', deflateSync(rows)),
    chunk('IEND'),
  ]);
}
