import { existsSync, readdirSync } from 'node:fs';
import { cp } from 'node:fs/promises';
import { join } from 'node:path';
import { projectDir } from '../services/cache';
import { Reply } from '../services/services';
import { serveTools, toolSite } from '../services/tools';
import { expect, type Launcher, test, until, zip } from './rig';
import { createInstance } from './rig/instances';
import { memoryGrowth } from './rig/memory';

interface Outcome {
  ok: boolean;
  body: { message?: string; path?: string; context?: Record<string, string> };
}

/**
 * Sends `bytes` as the tool window's page does, in parts of 1 KiB taken in `order`, and saves it into `instance`.
 * Runs in the tool window, which is the only caller that the save commands answer.
 */
function sendWorld(
  bytes: number[],
  instance: string,
  origin: string,
  order: 'forward' | 'swapped',
  digest: string | null,
): Promise<Outcome> {
  const call = async (command: string, body: BodyInit, headers: Record<string, string>): Promise<Outcome> => {
    const answer = await fetch(`ipc://localhost/${command}`, { method: 'POST', body, headers });
    return { ok: answer.ok, body: (await answer.json()) as Outcome['body'] };
  };
  const json = (command: string, args: object) =>
    call(command, JSON.stringify(args), { 'Content-Type': 'application/json' });
  return (async () => {
    const data = new Uint8Array(bytes);
    const part = 1024;
    const begun = await json('tool_save_begin', { origin, id: 'w', kind: 'world', name: 'w.zip', size: data.length });
    if (!begun.ok) return begun;
    const token = begun.body as unknown as string;
    const count = Math.ceil(data.length / part);
    for (let index = 0; index < count; index++) {
      const seq = order === 'swapped' && count > 1 ? index ^ 1 : index;
      const sent = await call('tool_save_chunk', data.subarray(seq * part, (seq + 1) * part), {
        'Content-Type': 'application/octet-stream',
        'x-q7-chunk': `${token}:${seq}`,
      });
      if (!sent.ok) return sent;
    }
    const real = [...new Uint8Array(await crypto.subtle.digest('SHA-256', data))];
    const sha256 = digest ?? real.map((byte) => byte.toString(16).padStart(2, '0')).join('');
    const ended = await json('tool_save_end', { token, sha256 });
    if (!ended.ok) return ended;
    const meta = encodeURIComponent(JSON.stringify({ kind: 'world', origin, instance, chunk: token }));
    return call('tool_save', '', { 'Content-Type': 'application/octet-stream', 'x-q7-save': meta });
  })();
}

/** Opens the framed tool that the tests save from, and works in its window from then on. */
async function openBannerMaker(launcher: Launcher) {
  await launcher.mainWindow();
  await launcher.invoke('tool_open', { id: 'banner', url: null });
  await launcher.switchTo('app://localhost/tool.html');
  await until('the tool page', () => launcher.evaluate(() => document.title === 'Banner Maker'));
}

test('a world sent in parts that are out of order, damaged or climbing out of the world leaves nothing behind', async ({
  launcher,
  services,
}) => {
  serveTools(services, [{ id: 'banner', title: 'Banner Maker', frame: 'ok' }]);
  const instance = await createInstance(launcher);
  await cp(join(projectDir, 'tests/fixtures/worlds/1.20'), instance.path('saves', 'Home'), { recursive: true });
  await openBannerMaker(launcher);

  const level = 'level';
  const world = [...zip({ 'W/level.dat': level, 'W/region/r.0.0.mca': Buffer.alloc(4096, 1) }, { stored: true })];
  const climbing = [...zip({ 'W/level.dat': level, 'W/../x': 'out' })];
  const cases = [
    { bytes: world, order: 'swapped', digest: null, refusal: 'part out of order' },
    { bytes: world, order: 'forward', digest: 'a'.repeat(64), refusal: 'file damaged in transfer (sha256 mismatch)' },
    { bytes: climbing, order: 'forward', digest: null, refusal: 'unsafe path in the world zip' },
  ] as const;
  for (const { bytes, order, digest, refusal } of cases) {
    const outcome = await launcher.evaluate(sendWorld, bytes, instance.id, toolSite, order, digest);
    expect(outcome).toMatchObject({ ok: false, body: { message: refusal } });
    expect(readdirSync(instance.path('saves'))).toEqual(['Home']);
    expect(existsSync(instance.path('x'))).toBe(false);
    expect(readdirSync(launcher.path('tmp', 'q7save'))).toEqual([]);
  }

  const saved = await launcher.evaluate(sendWorld, world, instance.id, toolSite, 'forward', null);
  expect(saved).toMatchObject({ ok: true, body: { path: 'saves/W' } });
});

/** A save of a link, as the tool window's page makes it for a tool that offers one. */
function saveLink(url: string, instance: string, origin: string): Promise<Outcome> {
  const meta = encodeURIComponent(JSON.stringify({ kind: 'song', name: 'tune.nbs', origin, instance, url }));
  return fetch('ipc://localhost/tool_save', {
    method: 'POST',
    headers: { 'Content-Type': 'application/octet-stream', 'x-q7-save': meta },
  }).then(async (answer) => ({ ok: answer.ok, body: (await answer.json()) as Outcome['body'] }));
}

test("a tool saves a link only from the maker's sites, through redirects that stay there", async ({
  launcher,
  services,
}) => {
  serveTools(services, [{ id: 'banner', title: 'Banner Maker', frame: 'ok' }]);
  services.route(`GET ${toolSite}/files/tune.nbs`, () => Buffer.from('a tune'));
  services.route(`GET ${toolSite}/files/gone.nbs`, () => new Reply(404, 'gone'));
  services.route(
    `GET ${toolSite}/files/moved.nbs`,
    () => new Reply(302, '', { location: `${toolSite}/files/tune.nbs` }),
  );
  services.route(
    `GET ${toolSite}/files/away.nbs`,
    () => new Reply(302, '', { location: 'https://example.com/tune.nbs' }),
  );
  services.route(`GET ${toolSite}/files/huge.nbs`, () => Buffer.alloc(9 * 1024 * 1024, 1));
  const instance = await createInstance(launcher);
  await openBannerMaker(launcher);

  const save = (url: string) => launcher.evaluate(saveLink, url, instance.id, toolSite);
  expect(await save(`${toolSite}/files/moved.nbs`)).toMatchObject({
    ok: true,
    body: { path: 'korvane/songs/tune.nbs' },
  });
  expect(await save(`${toolSite}/files/gone.nbs`)).toMatchObject({
    ok: false,
    body: { message: 'HTTP 404 Not Found', context: { reason: 'save_io' } },
  });
  expect(await save(`${toolSite}/files/away.nbs`)).toMatchObject({ ok: false, body: { message: 'HTTP 302 Found' } });
  expect(await save(`${toolSite}/files/huge.nbs`)).toMatchObject({ ok: false, body: { message: 'file is too large' } });
  expect(await save('https://example.com/tune.nbs')).toMatchObject({
    ok: false,
    body: { message: 'download link is not on Korvane' },
  });
  expect(services.requests('example.com')).toEqual([]);
});

/**
 * Saves, at once, a world whose stored ZIP is `size` bytes: a level.dat and a region file of zeros, made in the tool
 * window's page and sent as the one body of its save.
 */
function saveBigWorld(size: number, instance: string, origin: string): Promise<Outcome> {
  const encoder = new TextEncoder();
  const table = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes: Uint8Array) => {
    let c = 0xffffffff;
    for (const byte of bytes) c = table[(c ^ byte) & 0xff]! ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const entries: { name: Uint8Array; data: Uint8Array; crc: number; at: number }[] = [];
  const level = encoder.encode('level');
  const overhead = 2 * 30 + 2 * 46 + 22 + 'Big/level.dat'.length * 2 + 'Big/region/r.0.0.mca'.length * 2;
  const region = new Uint8Array(size - overhead - level.length);
  const zip = new Uint8Array(size);
  const view = new DataView(zip.buffer);
  let at = 0;
  for (const [name, data] of [
    ['Big/level.dat', level],
    ['Big/region/r.0.0.mca', region],
  ] as const) {
    const entry = { name: encoder.encode(name), data, crc: crc(data), at };
    entries.push(entry);
    view.setUint32(at, 0x04034b50, true);
    view.setUint16(at + 4, 10, true);
    view.setUint32(at + 14, entry.crc, true);
    view.setUint32(at + 18, data.length, true);
    view.setUint32(at + 22, data.length, true);
    view.setUint16(at + 26, entry.name.length, true);
    zip.set(entry.name, at + 30);
    zip.set(data, at + 30 + entry.name.length);
    at += 30 + entry.name.length + data.length;
  }
  const directory = at;
  for (const entry of entries) {
    view.setUint32(at, 0x02014b50, true);
    view.setUint16(at + 4, 20, true);
    view.setUint16(at + 6, 10, true);
    view.setUint32(at + 16, entry.crc, true);
    view.setUint32(at + 20, entry.data.length, true);
    view.setUint32(at + 24, entry.data.length, true);
    view.setUint16(at + 28, entry.name.length, true);
    view.setUint32(at + 42, entry.at, true);
    zip.set(entry.name, at + 46);
    at += 46 + entry.name.length;
  }
  view.setUint32(at, 0x06054b50, true);
  view.setUint16(at + 8, entries.length, true);
  view.setUint16(at + 10, entries.length, true);
  view.setUint32(at + 12, at - directory, true);
  view.setUint32(at + 16, directory, true);

  const meta = encodeURIComponent(JSON.stringify({ kind: 'world', name: 'big.zip', origin, instance }));
  return fetch('ipc://localhost/tool_save', {
    method: 'POST',
    body: zip,
    headers: { 'Content-Type': 'application/octet-stream', 'x-q7-save': meta },
  }).then(async (answer) => ({ ok: answer.ok, body: (await answer.json()) as Outcome['body'] }));
}

test('a world of 512 MiB saved at once costs the launcher no copy beyond those of its request', async ({
  launcher,
  services,
}) => {
  serveTools(services, [{ id: 'banner', title: 'Banner Maker', frame: 'ok' }]);
  const instance = await createInstance(launcher);
  await openBannerMaker(launcher);

  const size = 512 << 20;
  let saved: Outcome | undefined;
  const growth = await memoryGrowth(launcher.program.pid, async () => {
    saved = await launcher.evaluate(saveBigWorld, size, instance.id, toolSite);
  });
  console.info(`a one-shot world of 512 MiB took the launcher's memory ${growth >> 20} MiB higher`);
  expect(saved).toMatchObject({ ok: true, body: { path: 'saves/Big' } });
  // The web engine holds a request's body twice in the launcher's process while the request lasts, and the command
  // once; reading it, checking it and unpacking the world add no fourth.
  expect(growth).toBeLessThan(size * 3 + (64 << 20));
});
