import { cp, mkdir, readdir, readFile, stat, statfs, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { crc32 } from 'node:zlib';
import { projectDir } from '../services/cache';
import { curseForgeFileId, curseForgeId } from '../services/curseforge';
import { stableFabricLoader } from '../services/fabric';
import type { Content } from '../services/formats';
import { modrinthId } from '../services/modrinth';
import { latestRelease } from '../services/mojang';
import { digest, expect, type Launcher, modJar, type Services, test, until, zip } from './rig';
import { dragFiles } from './rig/drag';
import { Instance } from './rig/instances';
import { mountTmpfs } from './rig/mounts';

const cdn = 'https://cdn.modrinth.com/data/pack';
const playBar = { css: 'footer.play-bar' };

/** A file of a Modrinth pack's index, served where the index says. */
function packFile(services: Services, path: string, content: Content, more: object = {}) {
  const { url, sha1, size } = services.file(`${cdn}/${path}`, content);
  return { path, hashes: { sha1, sha512: digest('sha512', content) }, downloads: [url], fileSize: size, ...more };
}

function mrpack(files: object[], entries: Record<string, Content> = {}): Buffer {
  const index = {
    formatVersion: 1,
    game: 'minecraft',
    versionId: '1.0.0',
    name: 'Lamp Pack',
    files,
    dependencies: { minecraft: latestRelease, 'fabric-loader': stableFabricLoader },
  };
  return zip({ 'modrinth.index.json': index, ...entries });
}

async function pastFirstRun(launcher: Launcher): Promise<void> {
  await launcher.invoke('set_nick', { nick: 'Steve' });
  await launcher.reload();
}

async function dropped(launcher: Launcher, path: string, state: 'done' | 'failed' = 'done') {
  return launcher.job(await launcher.invoke('import_dropped', { path }), state);
}

const inode = async (path: string) => (await stat(path)).ino;

/** Makes every entry below `folder` of the archive's directory name the data of the first one there. */
function sharingOnePayload(archive: Buffer, folder: string): Buffer {
  const shared = Buffer.from(archive);
  const signature = Buffer.from('PK\x01\x02', 'latin1');
  // From the compression method to the unpacked size, and the offset of the entry's data.
  const fields: [number, number][] = [
    [10, 28],
    [42, 46],
  ];
  let first: number | undefined;
  for (let at = shared.indexOf(signature); at >= 0; at = shared.indexOf(signature, at + 1)) {
    if (shared.toString('latin1', at + 46, at + 46 + folder.length) !== folder) continue;
    first ??= at;
    for (const [start, end] of fields) shared.copy(shared, at + start, first + start, first + end);
  }
  return shared;
}

/** Makes the data of every entry below `folder`, read as stored, run on over the entries after it. */
function overrunningTheNext(archive: Buffer, folder: string): Buffer {
  const overrun = Buffer.from(archive);
  const signature = Buffer.from('PK\x01\x02', 'latin1');
  const directory = archive.indexOf(signature);
  for (let at = directory; at >= 0; at = overrun.indexOf(signature, at + 1)) {
    if (overrun.toString('latin1', at + 46, at + 46 + folder.length) !== folder) continue;
    const header = overrun.readUInt32LE(at + 42);
    const data = header + 30 + overrun.readUInt16LE(header + 26) + overrun.readUInt16LE(header + 28);
    const span = archive.subarray(data, directory);
    overrun.writeUInt16LE(0, at + 10);
    overrun.writeUInt32LE(crc32(span), at + 16);
    overrun.writeUInt32LE(span.length, at + 20);
    overrun.writeUInt32LE(span.length, at + 24);
  }
  return overrun;
}

test('a dropped .mrpack installs and plays, and a second copy downloads nothing', async ({
  launcher,
  desktop,
  services,
  modrinth,
}) => {
  const { bytes: lamps } = modrinth.add(
    { slug: 'lamps' },
    { content: modJar({ id: 'lamps', depends: { minecraft: latestRelease } }) },
  );
  const pack = mrpack(
    [
      packFile(services, 'mods/lamps.jar', lamps),
      packFile(services, 'mods/server-tools.jar', modJar({ id: 'tools' }), { env: { client: 'unsupported' } }),
      packFile(services, 'resourcepacks/Soft.zip', zip({ 'pack.mcmeta': {} })),
    ],
    {
      'overrides/config/lamps.txt': 'for all',
      'overrides/options.txt': 'lang:en_us',
      'client-overrides/config/lamps.txt': 'for the player',
      'server-overrides/server.properties': 'motd=no',
    },
  );
  const path = await desktop.write('home/Lamp Pack.mrpack', pack);
  await pastFirstRun(launcher);

  const letGo = await dragFiles(launcher, path);
  await launcher.sees('Drop a modpack to install it as a new instance');
  await launcher.screenshotThemes('drop-overlay');
  const release = services.hold('mods/lamps.jar');
  await letGo();
  const { id: job } = await launcher.event('q7-task', (task) => task.kind === 'import' && task.state === 'running');
  await launcher.seesNo('Drop a modpack to install it');
  await launcher.click({ role: 'button', name: 'Downloads' });
  await launcher.sees('Importing Lamp Pack');
  await launcher.screenshotThemes('pack-installing');
  await launcher.press('Escape');
  release();
  expect((await launcher.job(job)).notes).toEqual(['instance:lamp-pack']);
  await launcher.sees('Lamp Pack');
  await launcher.screenshotThemes('pack-installed');

  const instance = new Instance(launcher, 'lamp-pack');
  const stored = launcher.path('store/objects', digest('sha1', lamps).slice(0, 2), digest('sha1', lamps));
  expect(await inode(instance.path('mods/lamps.jar'))).toBe(await inode(stored));
  await expect(stat(instance.path('mods/server-tools.jar'))).rejects.toThrow();
  await expect(stat(instance.path('server.properties'))).rejects.toThrow();
  expect(await readFile(instance.path('config/lamps.txt'), 'utf8')).toBe('for the player');
  expect(services.requests('server-tools')).toEqual([]);
  const record = await launcher.invoke('get_instance', { id: 'lamp-pack' });
  expect(record.content.map(({ file, source, fromPack }) => [file, source, fromPack])).toEqual([
    ['mods/lamps.jar', 'modrinth', true],
    ['resourcepacks/Soft.zip', 'local', true],
  ]);
  expect((await instance.play()).report.mods).toContain('lamps');

  services.forgetRequests();
  expect((await dropped(launcher, path)).notes).toEqual(['instance:lamp-pack-2']);
  expect(services.requests(cdn)).toEqual([]);
  expect(await inode(new Instance(launcher, 'lamp-pack-2').path('mods/lamps.jar'))).toBe(await inode(stored));

  modrinth.add({ slug: 'lamp-pack', kind: 'modpack' }, { content: pack, fileName: 'lamp-pack.mrpack' });
  const args = { project: 'lamp-pack', version: null, title: 'Lamp Pack' };
  expect((await launcher.job(await launcher.invoke('install_modpack', args))).notes).toEqual(['instance:lamp-pack-3']);
  expect((await launcher.invoke('get_instance', { id: 'lamp-pack-3' })).pack).toMatchObject({
    name: 'Lamp Pack',
    project: { source: 'modrinth', id: modrinthId('lamp-pack') },
  });
});

test('a modpack found on Discover installs as a new instance, shows its progress, and plays', async ({
  launcher,
  services,
  modrinth,
}) => {
  const { bytes: lamps } = modrinth.add(
    { slug: 'lamps' },
    { content: modJar({ id: 'lamps', depends: { minecraft: latestRelease } }) },
  );
  const pack = mrpack([packFile(services, 'mods/lamps.jar', lamps)]);
  modrinth.add({ slug: 'lamp-pack', kind: 'modpack' }, { content: pack, fileName: 'lamp-pack.mrpack' });
  await pastFirstRun(launcher);

  await launcher.click('Discover');
  await launcher.click({ name: 'Modpacks', role: 'button' });
  await launcher.type('Search mods, packs and shaders', 'lamp');
  const hit = { css: '.hit-row', text: 'Lamp Pack' };
  const release = services.hold('mods/lamps.jar');
  await launcher.click({ name: 'Install as a new instance', within: hit });
  await launcher.sees({ name: 'Installing', role: 'button', within: hit });
  await launcher.sees({ text: /\d+%/, within: playBar });
  await launcher.screenshotThemes('discover-pack-installing');
  await launcher.click({ role: 'button', name: 'Downloads' });
  await launcher.sees('Installing the modpack Lamp Pack');
  await launcher.press('Escape');
  await launcher.click('Library');
  await launcher.screenshotThemes('library-pack-installing');
  release();

  await launcher.sees('Lamp Pack is ready to play');
  await launcher.click('Discover');
  await launcher.sees({ name: 'Install as a new instance', within: hit });
  await launcher.click('Library');
  const instance = new Instance(launcher, 'lamp-pack');
  await instance.game.onStart('title');
  await launcher.click('More actions for Lamp Pack');
  await launcher.click({ role: 'menuitem', name: 'Play' });
  await launcher.sees({ name: 'STOP', within: playBar });
  const report = await until("the game's report", () => instance.game.report());
  expect(report.mods).toContain('lamps');
  await launcher.screenshotThemes('pack-playing');
  await instance.game.tell('exit 0');
  await launcher.sees({ name: 'PLAY', within: playBar });
});

test('a pack with a damaged file or an unsafe path fails and says why', async ({ launcher, desktop, services }) => {
  await pastFirstRun(launcher);
  const lamps = packFile(services, 'mods/lamps.jar', modJar({ id: 'lamps' }));
  const damaged = { ...lamps, hashes: { ...lamps.hashes, sha512: digest('sha512', 'other bytes') } };

  const wrongDigest = await dropped(launcher, await desktop.write('home/damaged.mrpack', mrpack([damaged])), 'failed');
  expect(wrongDigest.error).toMatchObject({ code: 'hashMismatch' });
  expect(wrongDigest.error?.context ?? {}).not.toHaveProperty('kept');
  await expect(stat(launcher.path('instances/lamp-pack'))).rejects.toThrow();
  await launcher.sees('A downloaded file was damaged on the way');

  const climbing = mrpack([lamps], { 'overrides/../x': 'out' });
  const unsafe = await dropped(launcher, await desktop.write('home/climbing.mrpack', climbing), 'failed');
  expect(unsafe.error).toMatchObject({ code: 'unsafePath', context: { zip_entry: 'overrides/../x' } });
  await launcher.sees('This file tries to write outside its folder');
  await expect(stat(launcher.path('instances/x'))).rejects.toThrow();
  await launcher.screenshotThemes('pack-failed');
});

test("a world and a resource pack put into a pack's new instance while it downloads survive the install's failure", async ({
  launcher,
  desktop,
  services,
}) => {
  await pastFirstRun(launcher);
  const lamps = packFile(services, 'mods/lamps.jar', modJar({ id: 'lamps' }));
  const damaged = { ...lamps, hashes: { ...lamps.hashes, sha512: digest('sha512', 'other bytes') } };
  const path = await desktop.write('home/Lamp Pack.mrpack', mrpack([damaged]));
  const release = services.hold('mods/lamps.jar');
  const job = await launcher.invoke('import_dropped', { path });
  const id = 'lamp-pack';
  await until('the new instance', () =>
    launcher.invoke('list_instances').then((all) => all.some((one) => one.id === id)),
  );

  await launcher.reload();
  await launcher.click('Library');
  await launcher.sees({ css: 'article', text: 'Working' });
  const refused = [
    ['play', { id }],
    ['delete_instance', { id }],
    ['delete_world', { id, dir: 'World' }],
    ['set_shared', { id, kind: 'resourcepacks', on: true }],
  ] as const;
  for (const [command, args] of refused) {
    expect((await launcher.rejection(command, args)).context.reason, command).toBe('busy');
  }
  const instance = new Instance(launcher, id);
  await cp(join(projectDir, 'tests/fixtures/worlds/1.20'), instance.path('saves/World'), { recursive: true });
  const resourcePack = zip({ 'pack.mcmeta': { pack: { pack_format: 15, description: 'Mine' } } });
  await mkdir(instance.path('resourcepacks'), { recursive: true });
  await writeFile(instance.path('resourcepacks/Mine.zip'), resourcePack);
  release();

  const failed = await launcher.job(job, 'failed');
  expect(failed.error).toMatchObject({ code: 'hashMismatch', context: { kept: id, keptFor: 'worlds' } });
  // What went wrong comes first, then what it left.
  await launcher.sees({
    role: 'alert',
    text: /damaged on the way.* The new instance was kept: it holds worlds that the modpack didn't bring\./,
  });
  await launcher.screenshotThemes('pack-kept');
  expect(await readdir(instance.path('saves/World'))).toContain('level.dat');
  expect(await readFile(instance.path('resourcepacks/Mine.zip'))).toEqual(resourcePack);
  expect((await launcher.invoke('list_worlds', { id })).worlds.map(({ dir }) => dir)).toEqual(['World']);
});

test('a pack whose overrides unpack to far more than the disk holds is refused before it writes', async ({
  launcher,
  desktop,
  skip,
}) => {
  await pastFirstRun(launcher);
  const instances = launcher.path('instances');
  await mkdir(instances, { recursive: true });
  const unmount = mountTmpfs(instances, '512m');
  if (!unmount) {
    skip('no tmpfs can be mounted on this machine');
    return;
  }
  try {
    // A gigabyte of zeros packs into about a megabyte.
    const zeros = Buffer.alloc(64 << 20);
    const overrides = Object.fromEntries(Array.from({ length: 16 }, (_, n) => [`overrides/config/${n}.bin`, zeros]));
    const pack = mrpack([], overrides);
    const refused = await dropped(launcher, await desktop.write('home/swollen.mrpack', pack), 'failed');
    const { bavail, bsize, blocks } = await statfs(instances);
    console.info(`a pack of ${pack.length >> 10} KiB left ${((blocks - bavail) * bsize) >> 20} MiB on the disk`);
    expect(await readdir(instances)).toEqual([]);
    expect(refused.error).toMatchObject({ code: 'io', context: { needed: String(16 * zeros.length) } });
  } finally {
    unmount();
  }
});

test('a small pack whose entries share one payload or overlap in their data is refused before any request and writes nothing on a disk with room', async ({
  launcher,
  desktop,
  services,
}) => {
  await pastFirstRun(launcher);
  const instances = launcher.path('instances');
  await mkdir(instances, { recursive: true });
  // 64 MiB at most, which the disk holds: only the entries' overlap can refuse these.
  const zeros = Buffer.alloc(4 << 20);
  const names = Array.from({ length: 16 }, (_, n) => `overrides/config/${n}.bin`);
  const lamps = packFile(services, 'mods/lamps.jar', modJar({ id: 'lamps' }));
  const forms = {
    'one payload': sharingOnePayload(
      mrpack([lamps], Object.fromEntries(names.map((name, n) => [name, n === 0 ? zeros : '']))),
      'overrides/',
    ),
    'overlapping data': overrunningTheNext(
      mrpack([lamps], Object.fromEntries(names.map((name) => [name, zeros]))),
      'overrides/',
    ),
  };
  for (const [form, pack] of Object.entries(forms)) {
    services.forgetRequests();
    const refused = await dropped(launcher, await desktop.write(`home/${form}.mrpack`, pack), 'failed');
    console.info(`a pack of ${pack.length >> 10} KiB whose entries share their bytes (${form}) was refused`);
    const overrides = expect.stringMatching(/^overrides\//) as string;
    expect(refused.error, form).toMatchObject({
      code: 'parse',
      message: expect.stringMatching(/^broken mrpack: /) as string,
      context: { entry: overrides, overlaps: overrides },
    });
    // An install asks first for the loader and last for the pack's mod. The first-run screen may meanwhile still be
    // asking after the newest release, which is no request of the pack's.
    expect(services.requests(/fabricmc|modrinth/), form).toEqual([]);
    expect(await readdir(instances), form).toEqual([]);
  }
});

test('a pack of more than 65,535 entries without ZIP64 installs, its last override in place', async ({
  launcher,
  desktop,
}) => {
  await pastFirstRun(launcher);
  // Its end record counts the entries modulo 65,536 and there is no ZIP64 record, as older zip tools write it. Most
  // are for servers, which a player's install passes over; the last one is for the player.
  const count = 70_001;
  const forServers = Object.fromEntries(
    Array.from({ length: count - 2 }, (_, n) => [`server-overrides/config/n/${n}.txt`, `override ${n}`]),
  );
  const pack = mrpack([], { ...forServers, 'overrides/config/last.txt': 'the last one' });
  expect(pack.readUInt16LE(pack.length - 12)).toBe(count % 65_536);

  const installed = await dropped(launcher, await desktop.write('home/many.mrpack', pack));
  expect(installed.notes).toEqual(['instance:lamp-pack']);
  const instance = new Instance(launcher, 'lamp-pack');
  expect(await readFile(instance.path('config/last.txt'), 'utf8')).toBe('the last one');
});

test('a CurseForge pack picked in the import dialog installs what it may and lists the file to download by hand', async ({
  stoppedLauncher,
  desktop,
  curseForge,
}) => {
  const lamps = curseForge.add({ slug: 'lamps' });
  const secret = curseForge.add({ slug: 'secret-lamps' }, { blocked: true });
  const manifest = {
    minecraft: { version: latestRelease, modLoaders: [{ id: `fabric-${stableFabricLoader}`, primary: true }] },
    manifestType: 'minecraftModpack',
    name: 'Lamp Pack',
    overrides: 'overrides',
    files: [lamps, secret].map((version) => ({
      projectID: curseForgeId(version.project.slug),
      fileID: curseForgeFileId(version),
      required: true,
    })),
  };
  const pack = zip({ 'manifest.json': manifest, 'overrides/options.txt': '' });
  const path = await desktop.write('home/lamps-cf.zip', pack);
  const launcher = await stoppedLauncher.start({ env: { Q7_TEST_PICK_FILE: path } });
  await pastFirstRun(launcher);

  await launcher.click({ role: 'button', name: 'Library' });
  await launcher.click({ role: 'button', name: 'Import' });
  await launcher.click({ name: 'Browse…', within: { role: 'group', name: /modpack/ } });
  await launcher.seesNo({ role: 'dialog', name: 'Import' });
  const { id } = await launcher.event('q7-task', (task) => task.kind === 'import');
  expect((await launcher.job(id)).notes).toEqual(['instance:lamp-pack', 'cfpack:1/0/0', 'cfmanual:1']);
  const instance = new Instance(launcher, 'lamp-pack');
  expect(await readFile(instance.path('mods', lamps.fileName))).toEqual(lamps.bytes);
  const manual = await launcher.invoke('cf_manual_list', { instance: 'lamp-pack' });
  expect(manual.map(({ fileName }) => fileName)).toEqual([secret.fileName]);
  const waiting = { role: 'dialog', text: secret.project.title } as const;
  await launcher.sees({ name: 'One file needs your browser', role: 'heading', within: waiting });
  await launcher.click({ name: 'Later', within: waiting });

  curseForge.add({ slug: 'lamps-from-curseforge', title: 'Lamp Modpack', kind: 'modpack' }, { content: pack });
  await launcher.click('Discover');
  await launcher.click({ name: 'Modpacks', role: 'button' });
  await launcher.type('Search mods, packs and shaders', 'lamp modpack');
  await launcher.click({ name: 'Lamp Modpack', role: 'button', within: { role: 'list' } });
  await launcher.sees('View on CurseForge');
  await launcher.screenshotThemes('cf-pack-project');
  await launcher.click('Install as a new instance');
  const { id: fromCurseForge } = await launcher.event('q7-task', (task) => task.kind === 'modpack');
  expect((await launcher.job(fromCurseForge)).notes).toEqual(['instance:lamp-modpack', 'cfpack:1/0/0', 'cfmanual:1']);
  await launcher.sees({ name: 'One file needs your browser', role: 'heading', within: waiting });
  await launcher.screenshotThemes('cf-pack-manual');
  await launcher.click({ name: 'Later', within: waiting });
  await launcher.click('Library');
  await launcher.sees({ css: 'article', text: 'Lamp Modpack' });
});
