import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { createSocket } from 'node:dgram';
import { once } from 'node:events';
import { mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import { type AddressInfo, createServer, type Socket } from 'node:net';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import minecraft from 'minecraft-protocol';
import nbt from 'prismarine-nbt';
import { expect, test } from './rig';
import { createInstance, installInstance } from './rig/instances';

const unnamed = (entries: object) => nbt.writeUncompressed(nbt.comp(entries, '') as nbt.NBT);

async function writeWorld(folder: string): Promise<void> {
  const data = { LevelName: nbt.string('Đảo xanh'), GameType: nbt.int(1), RandomSeed: nbt.long([-1, -42]) };
  await mkdir(join(folder, 'region'), { recursive: true });
  await writeFile(join(folder, 'level.dat'), gzipSync(unnamed({ Data: nbt.comp(data) })));
  await writeFile(join(folder, 'region', 'r.0.0.mca'), randomBytes(1 << 20));
}

test('a world is backed up, deleted, restored, copied and played', async ({ launcher, desktop }) => {
  const other = await createInstance(launcher, { name: 'Creative' });
  const instance = await installInstance(launcher);
  const original = desktop.path('original');
  await writeWorld(original);
  await mkdir(instance.path('saves'), { recursive: true });
  execFileSync('cp', ['-r', original, instance.path('saves', 'Island')]);

  await launcher.click('Survival');
  await launcher.click({ role: 'tab', name: 'Worlds' });
  await launcher.sees('Seed -42');
  await launcher.click('Back up');
  await launcher.sees('Restore');
  await launcher.screenshotThemes('worlds');
  const [backup] = await readdir(launcher.path('backups', instance.id));
  execFileSync('unzip', ['-tq', launcher.path('backups', instance.id, backup!)]);

  await launcher.click({ name: 'Delete', within: { css: '.row' } });
  await launcher.click({ name: 'Delete', within: { role: 'dialog' } });
  await launcher.sees('No worlds yet');
  await launcher.click('Restore');
  await launcher.click('Copy to another instance');
  await launcher.click('Copy');
  await launcher.sees('Copied Island to Creative');
  for (const holder of [instance, other]) {
    execFileSync('diff', ['-r', original, holder.path('saves', 'Island')]);
  }

  await launcher.click({ name: 'Play', within: { css: '.row' } });
  await expect
    .poll(async () => (await instance.game.report())?.args.join(' '))
    .toContain('--quickPlaySingleplayer Island');
});

test('a server is added, pinged, edited and joined; tags that we do not know stay', async ({
  launcher,
  onTestFinished,
}) => {
  const server = minecraft.createServer({
    host: '127.0.0.1',
    port: 0,
    version: '1.20.1',
    motd: '§aHello  there',
    maxPlayers: 7,
    'online-mode': false,
  });
  onTestFinished(() => server.close());
  await once(server, 'listening');
  const address = `127.0.0.1:${(server as unknown as { socketServer: { address(): AddressInfo } }).socketServer.address().port}`;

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

test('silent servers are waited for sixteen at a time, and a Bedrock server answers', async ({
  launcher,
  onTestFinished,
}) => {
  const open: Socket[] = [];
  let openAtFirstTimeOut = 0;
  const silent = createServer((socket) => {
    open.push(socket);
    socket.resume().on('close', () => (openAtFirstTimeOut ||= open.length));
  }).listen(0, '127.0.0.1');
  const bedrock = createSocket('udp4').bind(0, '127.0.0.1');
  onTestFinished(() => void [silent.close(), bedrock.close()]);
  await Promise.all([once(silent, 'listening'), once(bedrock, 'listening')]);
  bedrock.on('message', (ping, { port }) => {
    const text = Buffer.from('MCPE;Pocket;712;1.21.2;3;10');
    const magic = ping.subarray(9, 25);
    bedrock.send(Buffer.concat([Buffer.of(0x1c), Buffer.alloc(16), magic, Buffer.of(0, text.length), text]), port);
  });

  const quiet = Array<[string, 'java']>(32).fill([`127.0.0.1:${(silent.address() as AddressInfo).port}`, 'java']);
  const answers = await launcher.invoke('ping_servers', {
    list: [...quiet, [`127.0.0.1:${bedrock.address().port}`, 'bedrock']],
  });
  expect(answers.pop()).toMatchObject({ ok: true, motd: 'Pocket', online: 3, max: 10 });
  expect(new Set(answers.map(({ error }) => error))).toEqual(new Set(['timed out after 3 s']));
  expect(openAtFirstTimeOut).toBeGreaterThanOrEqual(16);
});
