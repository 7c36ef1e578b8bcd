import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { createSocket } from 'node:dgram';
import { once } from 'node:events';
import { cp, mkdir, readdir, readFile, symlink, truncate, utimes, writeFile } from 'node:fs/promises';
import { type AddressInfo, createServer, type Server } from 'node:net';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import nbt from 'prismarine-nbt';
import { projectDir } from '../services/cache';
import { serveGame } from '../services/game-server';
import { buildDir, expect, test, zip } from './rig';
import { createInstance, installInstance } from './rig/instances';
import { memoryGrowth } from './rig/memory';

const unnamed = (entries: object) => nbt.writeUncompressed(nbt.comp(entries, '') as nbt.NBT);

async function writeWorld(folder: string): Promise<void> {
  const data = { LevelName: nbt.string('Đảo xanh'), GameType: nbt.int(1), RandomSeed: nbt.long([-1, -42]) };
  await mkdir(join(folder, 'region'), { recursive: true });
  await writeFile(join(folder, 'level.dat'), gzipSync(unnamed({ Data: nbt.comp(data) })));
  await writeFile(join(folder, 'region', 'r.0.0.mca'), randomBytes(1 << 20));
  // Names that only some systems take.
  await mkdir(join(folder, 'data', 'a:b'), { recursive: true });
  await writeFile(join(folder, 'data', 'a:b', 'aux.dat'), 'aux');
}

/** What a backup or a copy leaves out: the game's lock, links and empty folders. */
async function addLeftOuts(folder: string): Promise<void> {
  await writeFile(join(folder, 'session.lock'), '☃');
  await symlink('level.dat', join(folder, 'link'));
  await symlink('/', join(folder, 'data', 'root'));
  await mkdir(join(folder, 'empty'));
}

/** Marks entry `index` of an archive as a symbolic link, as a Unix archiver would. */
function asUnixLink(archive: Buffer, index: number): Buffer {
  const [madeByUnix, linkMode] = [0x0314, 0o120777 << 16];
  let at = archive.indexOf('PK\x01\x02');
  for (let n = 0; n < index; n++) at = archive.indexOf('PK\x01\x02', at + 4);
  archive.writeUInt16LE(madeByUnix, at + 4);
  archive.writeUInt32LE(linkMode >>> 0, at + 38);
  return archive;
}

const fixtures = join(projectDir, 'tests/fixtures/worlds');

/** A long as the reader gives it: a bigint, or its two halves. */
type Long = bigint | [number, number];

interface LevelData {
  DataVersion: number;
  LevelName: string;
  RandomSeed?: Long;
  WorldGenSettings?: { seed: Long };
}

function longOf(value: Long): bigint {
  if (!Array.isArray(value)) return value;
  return BigInt.asIntN(64, (BigInt(value[0]) << 32n) | BigInt(value[1] >>> 0));
}

test('worlds saved by the game and made by us are read alike by us and by another reader', async ({ launcher }) => {
  const instance = await installInstance(launcher);
  for (const version of ['1.12.2', '1.16.5-forge', '1.20']) {
    await cp(join(fixtures, version), instance.path('saves', version), { recursive: true });
  }
  const made = new Map<number, string>();
  for (const dataVersion of [1343, 2730, 3465, 4750, 4800]) {
    const args = [instance.path(), '1.x', String(dataVersion), '-1234567890123456789', `Made ${dataVersion}`];
    made.set(dataVersion, execFileSync(join(buildDir, 'test-new-world'), args, { encoding: 'utf8' }).trim());
  }

  for (const [dataVersion, dir] of made) {
    const world = instance.path('saves', dir);
    const { parsed, type } = await nbt.parse(await readFile(join(world, 'level.dat')));
    const { Data: data } = nbt.simplify(parsed) as { Data: LevelData };
    expect(type).toBe('big');
    expect(data).toMatchObject({ DataVersion: dataVersion, LevelName: `Made ${dataVersion}`, GameType: 0 });
    const seeds = [data.RandomSeed, data.WorldGenSettings?.seed];
    if (dataVersion >= 4700) {
      const settings = await nbt.parse(await readFile(join(world, 'data/minecraft/world_gen_settings.dat')));
      seeds.push((nbt.simplify(settings.parsed) as { data: { seed: Long } }).data.seed);
    }
    expect(seeds.filter((seed) => seed !== undefined).map(longOf)).toContain(-1234567890123456789n);
  }

  await launcher.click('Survival');
  await launcher.click({ role: 'tab', name: 'Worlds' });
  await launcher.sees('8 worlds');
  const rows = {
    'Debug World 2': ['Spectator', '1.12.2 · Seed -3251779305773917566'],
    '1.16 Mod': ['Creative', '1.16.5 · Seed 4443329057162092009'],
    '1.20_random': ['Survival', '1.20.1 · Seed 2033728062846317479'],
    'Made 4800': ['Survival', '1.x · Seed -1234567890123456789'],
  };
  for (const [name, facts] of Object.entries(rows)) {
    const [row] = await launcher.texts({ css: '.row', text: name });
    for (const fact of facts) expect(row).toContain(fact);
  }
  expect(await launcher.texts({ css: '.row', text: 'Seed -1234567890123456789' })).toHaveLength(5);
  await launcher.screenshotThemes('worlds');
});

test('a world is backed up, deleted, restored, copied and played', async ({ launcher, desktop }) => {
  const other = await createInstance(launcher, { name: 'Creative' });
  const instance = await installInstance(launcher);
  const original = desktop.path('original');
  await writeWorld(original);
  await mkdir(instance.path('saves'), { recursive: true });
  await cp(original, instance.path('saves', 'Island'), { recursive: true });
  await addLeftOuts(instance.path('saves', 'Island'));
  const backups = launcher.path('backups', instance.id);
  await mkdir(backups, { recursive: true });
  await writeFile(join(backups, 'Evil__20260101-000000.zip'), zip({ 'Evil/level.dat': 'x', '../x': 'out' }));

  await launcher.click('Survival');
  await launcher.click({ role: 'tab', name: 'Worlds' });
  await launcher.sees('Seed -42');
  await launcher.click('Back up');
  await launcher.sees('Backed up Đảo xanh');
  const [backup] = (await readdir(backups)).filter((file) => file.startsWith('Island__'));
  execFileSync('unzip', ['-tq', join(backups, backup!)]);

  await launcher.click({ name: 'Restore', within: { css: '.row', text: 'Evil' } });
  await launcher.sees('This file tries to write outside its folder, so it was blocked for your safety.');
  await launcher.screenshotThemes('worlds-backups');
  expect(await readdir(instance.path('saves'))).toEqual(['Island']);
  expect(execFileSync('find', [launcher.path(), '-name', 'x'], { encoding: 'utf8' })).toBe('');

  await writeFile(join(backups, 'Linked__1.zip'), asUnixLink(zip({ 'Linked/level.dat': 'x', 'Linked/l': '/' }), 1));
  expect(await launcher.invoke('restore_world', { id: instance.id, file: 'Linked__1.zip' })).toBe('Linked');
  expect(await readdir(instance.path('saves/Linked'))).toEqual(['level.dat']);

  await launcher.click({ name: 'Delete', within: { css: '.row' } });
  await launcher.click({ name: 'Delete', within: { role: 'dialog' } });
  await launcher.sees('No worlds yet');
  await launcher.click({ name: 'Restore', within: { css: '.row', text: 'Island' } });
  await launcher.sees('Restored as Island');
  await launcher.click('Copy to another instance');
  await launcher.click('Copy');
  await launcher.sees('Copied Island to Creative');
  for (const holder of [instance, other]) {
    execFileSync('diff', ['-r', '--no-dereference', original, holder.path('saves', 'Island')]);
  }

  await launcher.click({ name: 'Play', within: { css: '.row' } });
  await expect
    .poll(async () => (await instance.game.report())?.args.join(' '))
    .toContain('--quickPlaySingleplayer Island');
});

test("a deleted instance's backup outlives a new instance of its name and that one's backups", async ({ launcher }) => {
  const deleted = await createInstance(launcher);
  await writeWorld(deleted.path('saves', 'New World'));
  const { file } = await launcher.invoke('backup_world', { id: deleted.id, dir: 'New World' });
  await launcher.invoke('delete_instance', { id: deleted.id });

  const again = await createInstance(launcher);
  await writeWorld(again.path('saves', 'New World'));
  // One more backup than are kept, each in a second of its own, since a backup is named by its second.
  const { keep } = await launcher.invoke('list_worlds', { id: again.id });
  const made = new Set<string>();
  while (made.size <= keep) {
    const second = Math.floor(Date.now() / 1000);
    made.add((await launcher.invoke('backup_world', { id: again.id, dir: 'New World' })).file);
    await expect.poll(() => Math.floor(Date.now() / 1000)).toBeGreaterThan(second);
  }
  expect(await readdir(launcher.path('backups', deleted.id))).toEqual([file]);
  expect((await launcher.invoke('list_worlds', { id: again.id })).backups).toHaveLength(keep);
});

test('a world of a gigabyte is backed up in flat memory', async ({ launcher }) => {
  const instance = await installInstance(launcher);
  const world = instance.path('saves', 'Big');
  await writeWorld(world);
  const regionFiles = 4;
  const regionBytes = 256 << 20;
  for (let n = 1; n <= regionFiles; n++) {
    // Sparse: read as zeros, and no disk is spent on them.
    await writeFile(join(world, 'region', `r.${n}.0.mca`), '');
    await truncate(join(world, 'region', `r.${n}.0.mca`), regionBytes);
  }

  await launcher.click('Survival');
  await launcher.click({ role: 'tab', name: 'Worlds' });
  await launcher.sees('Seed -42');
  const growth = await memoryGrowth(launcher.program.pid, async () => {
    await launcher.click('Back up');
    await launcher.sees('Backed up Đảo xanh');
  });
  console.info(`the backup took the launcher's memory ${growth >> 20} MiB higher`);
  expect(growth).toBeLessThan(64 << 20);

  const [backup] = await readdir(launcher.path('backups', instance.id));
  const listing = execFileSync('unzip', ['-l', launcher.path('backups', instance.id, backup!)], { encoding: 'utf8' });
  expect(listing).toContain(`${regionBytes}  1980-01-01 00:00   Big/region/r.4.0.mca`);
});

test('a level.dat that unpacks to millions of tags is refused in flat memory', async ({ launcher }) => {
  const instance = await createInstance(launcher);
  const world = instance.path('saves', 'Bomb');
  await mkdir(world, { recursive: true });
  // A list of empty compounds: one byte each in the file, and tens of bytes each once read.
  const count = 32 << 20;
  const head = Buffer.from([0x0a, 0, 0, 0x09, 0, 0, 0x0a, 0, 0, 0, 0]);
  head.writeInt32BE(count, 7);
  const file = gzipSync(Buffer.concat([head, Buffer.alloc(count + 1)]), { level: 9 });
  await writeFile(join(world, 'level.dat'), file);

  const growth = await memoryGrowth(launcher.program.pid, async () => {
    expect(await launcher.invoke('list_worlds', { id: instance.id })).toMatchObject({ worlds: [], broken: 1 });
  });
  console.info(`a level.dat of ${file.length >> 10} KiB took the launcher's memory ${growth >> 20} MiB higher`);
  expect(growth).toBeLessThan(256 << 20);
});

test('a server is added, pinged, edited and joined; tags that we do not know stay', async ({
  launcher,
  onTestFinished,
}) => {
  const address = `127.0.0.1:${await serveGame({ motd: '§aHello  there', maxPlayers: 7 }, onTestFinished)}`;

  const instance = await installInstance(launcher);
  const stored = { name: nbt.string('Old'), ip: nbt.string('not an address'), acceptTextures: nbt.byte(1) };
  await writeFile(instance.path('servers.dat'), unnamed({ servers: nbt.list(nbt.comp([stored])), extra: nbt.int(7) }));

  await launcher.click('Servers');
  await launcher.click('Add server');
  await launcher.type({ name: 'Address', within: { role: 'dialog' } }, address);
  await launcher.click('Save');
  await launcher.sees(/0\/7 online · \d+ ms · 1\.20\.1 · Hello there/);
  await launcher.click({ name: 'Edit', within: { css: '.row', text: 'Old' } });
  await launcher.type('Name', 'Renamed');
  await launcher.type({ name: 'Address', within: { role: 'dialog' } }, '127.0.0.1:1');
  await launcher.click('Save');
  await launcher.sees('Not answering');
  await launcher.type({ name: 'Address', within: { css: '.panel', text: 'Check a server' } }, ` ${address} `);
  await launcher.click('Check');
  await launcher.sees({ css: '.row', text: /0\/7 online/, within: { css: '.panel', text: 'Check a server' } });
  await launcher.screenshotThemes('servers');

  const { parsed } = await nbt.parse(await readFile(instance.path('servers.dat')));
  expect(nbt.simplify(parsed)).toEqual({
    extra: 7,
    servers: [
      { name: 'Renamed', ip: '127.0.0.1:1', acceptTextures: 1 },
      { name: 'Minecraft Server', ip: address },
    ],
  });

  await launcher.click({ name: 'Join', within: { css: '.row', text: address } });
  await expect.poll(async () => (await instance.game.report())?.args).toContain(address);
});

test('a server that the game adds to a shared list outlives the next read of the list', async ({ launcher }) => {
  const instance = await createInstance(launcher);
  await launcher.invoke('set_shared', { id: instance.id, kind: 'servers', on: true });
  await launcher.invoke('add_server', { id: instance.id, name: 'Town', ip: 'town.example' });

  // The game saves its list while no launcher runs, so nothing carries it back.
  const servers = ['Town', 'Cave'].map((name) => ({ name: nbt.string(name), ip: nbt.string(`${name}.example`) }));
  await writeFile(instance.path('servers.dat'), unnamed({ servers: nbt.list(nbt.comp(servers)) }));
  const later = new Date(Date.now() + 60_000);
  await utimes(instance.path('servers.dat'), later, later);

  const [listed] = (await launcher.invoke('my_servers')).filter(({ id }) => id === instance.id);
  expect(listed?.servers.map(({ name }) => name)).toEqual(['Town', 'Cave']);
  expect(await readFile(launcher.path('common', 'servers.dat'))).toEqual(await readFile(instance.path('servers.dat')));
});

test('a shared list dated later than any change keeps the servers that the launcher and the game add', async ({
  launcher,
}) => {
  const instance = await installInstance(launcher);
  await launcher.invoke('set_shared', { id: instance.id, kind: 'servers', on: true });
  await launcher.invoke('add_server', { id: instance.id, name: 'Town', ip: 'town.example' });
  // A clock set back, or a list restored with its date.
  const later = new Date(Date.now() + 3_600_000);
  const dateCommonLater = () => utimes(launcher.path('common', 'servers.dat'), later, later);
  const listed = async () => {
    const [row] = (await launcher.invoke('my_servers')).filter(({ id }) => id === instance.id);
    return row?.servers.map(({ name }) => name);
  };

  await dateCommonLater();
  await launcher.invoke('add_server', { id: instance.id, name: 'Cave', ip: 'cave.example' });
  expect(await listed()).toEqual(['Town', 'Cave']);

  await dateCommonLater();
  const { job } = await instance.play('title');
  const servers = ['Town', 'Cave', 'Mine'].map((name) => ({
    name: nbt.string(name),
    ip: nbt.string(`${name}.example`),
  }));
  await writeFile(instance.path('servers.dat'), unnamed({ servers: nbt.list(nbt.comp(servers)) }));
  await instance.game.tell('exit 0');
  await launcher.job(job.id, 'exited');
  expect(await listed()).toEqual(['Town', 'Cave', 'Mine']);

  // A game that leaves the list alone carries nothing back over what another instance added meanwhile.
  const other = await createInstance(launcher, { name: 'Other' });
  await launcher.invoke('set_shared', { id: other.id, kind: 'servers', on: true });
  const again = await instance.play('title');
  await launcher.invoke('add_server', { id: other.id, name: 'Farm', ip: 'farm.example' });
  await instance.game.tell('exit 0');
  await launcher.job(again.job.id, 'exited');
  expect(await listed()).toEqual(['Town', 'Cave', 'Mine', 'Farm']);
});

test('32 silent servers take two time-outs, and Bedrock servers answer over both kinds of address', async ({
  launcher,
  onTestFinished,
}) => {
  const timeOutMs = 3000;
  const silent: Server[] = [];
  for (let n = 0; n < 32; n++) silent.push(createServer((socket) => void socket.resume()).listen(0, '127.0.0.1'));
  const bedrock = [createSocket('udp4').bind(0, '127.0.0.1'), createSocket('udp6').bind(0, '::1')];
  onTestFinished(() => void [...silent, ...bedrock].map((server) => server.close()));
  await Promise.all([...silent, ...bedrock].map((server) => once(server, 'listening')));
  for (const socket of bedrock) {
    socket.on('message', (ping, { address, port }) => {
      const text = Buffer.from('MCPE;Pocket;712;1.21.2;3;10');
      const magic = ping.subarray(9, 25);
      const pong = Buffer.concat([Buffer.of(0x1c), Buffer.alloc(16), magic, Buffer.of(0, text.length), text]);
      socket.send(pong, port, address);
    });
  }

  const quiet = silent.map((server): [string, 'java'] => [
    `127.0.0.1:${(server.address() as AddressInfo).port}`,
    'java',
  ]);
  const [v4, v6] = bedrock.map((socket) => socket.address().port);
  const started = performance.now();
  const answers = await launcher.invoke('ping_servers', {
    list: [...quiet, [`127.0.0.1:${v4}`, 'bedrock'], [`[::1]:${v6}`, 'bedrock']],
  });
  const took = performance.now() - started;
  console.info(`32 silent servers and 2 Bedrock servers answered in ${Math.round(took)} ms`);
  for (const [answer, resolved] of [
    [answers.pop(), `::1:${v6}`],
    [answers.pop(), `127.0.0.1:${v4}`],
  ] as const) {
    expect(answer).toMatchObject({ ok: true, resolved, motd: 'Pocket', version: '1.21.2', online: 3, max: 10 });
  }
  expect(new Set(answers.map(({ error }) => error))).toEqual(new Set(['timed out after 3 s']));
  expect(took).toBeGreaterThanOrEqual(2 * timeOutMs);
  expect(took).toBeLessThan(3 * timeOutMs);
});
