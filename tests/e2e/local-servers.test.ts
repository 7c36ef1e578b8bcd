import { readdirSync, readlinkSync } from 'node:fs';
import { mkdir, readdir, readFile, symlink, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { serverJarEntries } from '../game/build';
import type { ErrorInfo } from '../../frontend/src/api/generated';
import type { Mojang } from '../services/mojang';
import { PluginHosts } from '../services/plugin-hosts';
import {
  serveArclight,
  serveMagma,
  serveMohist,
  serveNeoForge,
  servePaper,
  serveSponge,
  serveSpigot,
} from '../services/server-software';
import { Updates } from '../services/updates';
import { digest, expect, isRunning, type Launcher, test, until, zip } from './rig';

/** A game version whose server is the stand-in server, published before the launcher reads the manifest. */
async function serveServerJar(mojang: Mojang, launcher: Launcher): Promise<Launcher> {
  const jar = zip(await serverJarEntries());
  const document = { downloads: { server: mojang.object('server.jar', jar) } };
  mojang.addVersion({ id: '1.21.1', released: '2024-08-08', document });
  await launcher.start();
  await launcher.invoke('set_nick', { nick: 'Steve' });
  await launcher.reload();
  return launcher;
}

async function freePort(): Promise<number> {
  const server = createServer().listen(0, '127.0.0.1');
  await new Promise((listening) => server.once('listening', listening));
  const { port } = server.address() as { port: number };
  await new Promise((closed) => server.close(closed));
  return port;
}

/** A port that is free now; a listener of another test may take it later, so pick it just before the start. */
async function useFreePort(properties: string): Promise<number> {
  const port = await freePort();
  await writeFile(
    properties,
    (await readFile(properties, 'utf8')).replace(/^server-port=\d+$/m, `server-port=${port}`),
  );
  return port;
}

/** A plugin jar whose main class was compiled for Java 17. */
const pluginJar = (name: string) =>
  zip({
    'plugin.yml': `name: ${name}\nmain: org.example.${name}\n`,
    [`org/example/${name}.class`]: Buffer.from([0xca, 0xfe, 0xba, 0xbe, 0, 0, 0, 61]),
  });

test('with no source service a Paper server is created, started, pinged, commanded, given a plugin and stopped by clicks', async ({
  stoppedLauncher,
  services,
  mojang,
}) => {
  const jar = servePaper(services, '1.21.1', zip(await serverJarEntries()));
  new PluginHosts(services).add({ name: 'Signs', jar: pluginJar('Signs') });
  const launcher = await serveServerJar(mojang, stoppedLauncher);

  const offered = (await launcher.invoke('host_software')).map(({ id }) => id);
  expect(offered).toEqual([
    ...['paper', 'purpur', 'folia', 'vanilla', 'fabric', 'quilt', 'neoforge', 'forge', 'spigot'],
    ...['mohist', 'youer', 'magma', 'arclight', 'spongevanilla', 'velocity', 'waterfall'],
  ]);
  await launcher.click('Servers');
  await launcher.sees('No servers yet');
  await launcher.click({ name: 'Create server', within: { css: '.panel' } });
  await until('the name of the newest version that has a build', () =>
    launcher.evaluate(() => [...document.querySelectorAll('input')].some((input) => input.value === 'Paper 1.21.1')),
  );
  await launcher.click('I accept the Minecraft EULA');
  await launcher.screenshotThemes('server-create');
  await launcher.click('Create');
  const created = await launcher.event('q7-task', (task) => task.kind === 'server' && task.state === 'done');
  expect(created.notes).toEqual(['server:paper-1-21-1']);
  expect(services.requests(jar.url)).toHaveLength(1);
  const folder = launcher.path('servers', 'paper-1-21-1');
  expect(await readFile(`${folder}/eula.txt`, 'utf8')).toContain('eula=true');
  expect(await readFile(`${folder}/server.properties`, 'utf8')).toContain('online-mode=false');
  expect(JSON.parse(await readFile(`${folder}/q7-server.json`, 'utf8'))).toMatchObject({
    software: 'paper',
    build: '133',
    javaMajor: 21,
    sourceUrl: jar.url,
  });
  const port = await useFreePort(`${folder}/server.properties`);

  await launcher.sees('Stopped');
  await launcher.click('Start');
  await launcher.sees('Running');
  await launcher.type({ name: 'Address', within: { css: '.panel', text: 'Check a server' } }, `127.0.0.1:${port}`);
  await launcher.click('Check');
  await launcher.sees({ text: 'A Korvane Launcher server' });

  await launcher.click('Manage');
  await launcher.sees({ text: 'Done (0.1s)!' });
  await launcher.type('Type a server command, such as say Hello', 'say hello there');
  await launcher.click('Send');
  await launcher.sees({ text: '[Server] hello there' });
  await launcher.screenshotThemes('server-console');
  await launcher.click({ role: 'tab', name: 'Plugins' });
  await launcher.click('Hangar');
  await launcher.type('Search plugins', 'signs\n');
  await launcher.click('Add plugin');
  await launcher.sees({ text: 'Signs-1.0.jar' });
  expect(await readFile(`${folder}/plugins/Signs-1.0.jar`)).toEqual(pluginJar('Signs'));
  await launcher.click({ role: 'tab', name: 'Settings' });
  await launcher.sees('Offline mode');
  await launcher.screenshotThemes('server-settings');
  const { pid } = await launcher.invoke('host_status', { id: 'paper-1-21-1' });
  const commandLine = (await readFile(`/proc/${pid}/cmdline`, 'utf8')).split('\0').slice(1, -1);
  expect(commandLine).toEqual([
    '-Xmx2048m',
    '-Xms1024m',
    '-Dstdout.encoding=UTF-8',
    '-Dstderr.encoding=UTF-8',
    '-jar',
    'paper-1.21.1-133.jar',
    'nogui',
  ]);
  expect(await readFile(`${folder}/q7-console.log`, 'utf8')).toContain('Warning: this is no real server\n');

  await launcher.press('Escape');
  await launcher.click('Stop');
  await launcher.sees('Stopped');
  expect(isRunning(pid!)).toBe(false);
  await launcher.screenshotThemes('server-list');
});

test('two starts at once give one process, and a wrong digest leaves no folder', async ({
  stoppedLauncher,
  mojang,
}) => {
  const wrong = { ...mojang.object('server.jar', 'a jar'), sha1: digest('sha1', 'another jar') };
  mojang.addVersion({ id: '1.20.1', released: '2023-06-12', java: 17, document: { downloads: { server: wrong } } });
  const launcher = await serveServerJar(mojang, stoppedLauncher);
  const spec = { name: 'Twice', software: 'vanilla', mc: '1.21.1', eula: true };
  await launcher.job(await launcher.invoke('host_create', { spec }));
  await useFreePort(launcher.path('servers', 'twice', 'server.properties'));

  // The later start is refused by the command when the first has the server by then, else by its own job.
  const starts = await Promise.all([1, 2].map(() => launcher.call('host_start', { id: 'twice' })));
  const ended = await Promise.all(
    starts.map(async ({ status, body }) =>
      status === 200
        ? until(`start ${String(body)}`, async () => {
            const task = (await launcher.invoke('list_tasks')).find((listed) => listed.id === body);
            return task && task.state !== 'running' && task;
          })
        : { state: 'refused', error: body as ErrorInfo },
    ),
  );
  expect(ended.map(({ state }) => state).sort()).toEqual(['done', expect.stringMatching(/^(failed|refused)$/)]);
  expect(ended.find(({ state }) => state !== 'done')?.error?.message).toBe('server is already running');
  const { pid } = await launcher.invoke('host_status', { id: 'twice' });
  expect(processesIn(launcher.path('servers', 'twice'))).toEqual([pid]);
  await launcher.invoke('host_stop', { id: 'twice' });

  const failed = await launcher.job(
    await launcher.invoke('host_create', { spec: { ...spec, name: 'Wrong', mc: '1.20.1' } }),
    'failed',
  );
  expect(failed.error?.code).toBe('hashMismatch');
  expect(await readdir(launcher.path('servers'))).toEqual(['twice']);
});

test('a server that outlives the launcher is shown running at the next start, kept from Start and Delete, and stopped', async ({
  stoppedLauncher,
  mojang,
}) => {
  const launcher = await serveServerJar(mojang, stoppedLauncher);
  const spec = { name: 'Kept', software: 'vanilla', mc: '1.21.1', eula: true };
  await launcher.job(await launcher.invoke('host_create', { spec }));
  await useFreePort(launcher.path('servers', 'kept', 'server.properties'));
  await launcher.job(await launcher.invoke('host_start', { id: 'kept' }));
  const { pid } = await launcher.invoke('host_status', { id: 'kept' });
  await launcher.kill();
  expect(isRunning(pid!)).toBe(true);

  await launcher.start();
  expect(await launcher.invoke('host_list')).toMatchObject([{ id: 'kept', running: true }]);
  expect(await launcher.invoke('host_status', { id: 'kept' })).toMatchObject({ running: true });
  expect(await launcher.rejection('host_start', { id: 'kept' })).toMatchObject({
    message: 'server is already running',
  });
  expect(await launcher.rejection('host_delete', { id: 'kept' })).toMatchObject({
    message: 'stop the server before deleting it',
  });
  await launcher.invoke('host_stop', { id: 'kept' });
  expect(isRunning(pid!)).toBe(false);
  expect(await launcher.invoke('host_list')).toMatchObject([{ id: 'kept', running: false }]);
});

test('a NeoForge installer that leaves run.sh and argument files gives a server that starts, and ends with the launcher', async ({
  stoppedLauncher,
  services,
}) => {
  serveNeoForge(services, ['21.1.1', '21.1.2-beta'], zip(await serverJarEntries('Installer')));
  const launcher = await stoppedLauncher.start();

  const spec = { name: 'Modded', software: 'neoforge', mc: '1.21.1', eula: true };
  await launcher.job(await launcher.invoke('host_create', { spec }));
  const folder = launcher.path('servers', 'modded');
  const record = JSON.parse(await readFile(`${folder}/q7-server.json`, 'utf8')) as { kind: string; launch: string[] };
  expect(record).toMatchObject({
    build: '21.1.1',
    kind: 'installer',
    launch: ['@user_jvm_args.txt', '@libraries/standin/server/1.0/unix_args.txt'],
  });
  expect(await readdir(folder)).not.toContain('neoforge-21.1.1-installer.jar');
  expect(await readFile(`${folder}/q7-install.log`, 'utf8')).toContain('Installing with --installServer');
  await useFreePort(`${folder}/server.properties`);

  await launcher.job(await launcher.invoke('host_start', { id: 'modded' }));
  await until('the server to be up', async () =>
    (await launcher.invoke('host_status', { id: 'modded' })).lines.includes('Done (0.1s)! For help, type "help"'),
  );
  await launcher.invoke('host_stop', { id: 'modded' });
  expect(await launcher.invoke('host_status', { id: 'modded' })).toMatchObject({ running: false, pid: null });

  await launcher.job(await launcher.invoke('host_start', { id: 'modded' }));
  const { pid } = await launcher.invoke('host_status', { id: 'modded' });
  expect(await launcher.quit('SIGTERM')).toBe(0);
  expect(isRunning(pid!)).toBe(false);
});

/** The processes whose working folder is `folder`. */
function processesIn(folder: string): number[] {
  return readdirSync('/proc')
    .map(Number)
    .filter((pid) => {
      try {
        return pid > 0 && readlinkSync(`/proc/${pid}/cwd`) === folder;
      } catch {
        return false;
      }
    });
}

/** A vanilla server with the stand-in's jar, its EULA accepted and a free port, as the launcher would have made it. */
async function writeServer(launcher: Launcher, id: string): Promise<string> {
  const folder = launcher.path('servers', id);
  await mkdir(folder, { recursive: true });
  await writeFile(`${folder}/server.jar`, zip(await serverJarEntries()));
  await writeFile(`${folder}/eula.txt`, 'eula=true\n');
  await writeFile(`${folder}/server.properties`, 'server-port=25565\n');
  await useFreePort(`${folder}/server.properties`);
  const record = { id, name: id, software: 'vanilla', mc: '1.21.1', build: '', kind: 'jar' };
  const run = { launch: ['-jar', 'server.jar'], javaMajor: 21, javaVendor: null, memoryMb: 512, eula: true };
  const made = { created: '2026-01-01T00:00:00+00:00', sourceUrl: 'https://piston-data.mojang.com/server.jar' };
  await writeFile(`${folder}/q7-server.json`, JSON.stringify({ ...record, ...run, ...made }));
  return folder;
}

test('Stop while the Java of a start still downloads calls the start off, and no Java runs', async ({
  launcher,
  services,
}) => {
  const folder = await writeServer(launcher, 'held');
  await launcher.invoke('set_nick', { nick: 'Steve' });
  await launcher.reload();

  const release = services.hold('piston-data.mojang.com');
  await launcher.click('Servers');
  await launcher.click('Start');
  await launcher.sees('Starting');
  await launcher.screenshotThemes('server-starting');
  await launcher.click('Stop');
  const ended = await launcher.event('q7-task', (task) => task.kind === 'server' && task.state !== 'running');
  expect(ended).toMatchObject({ state: 'done', notes: ['stopped'] });
  await launcher.sees('Stopped');
  expect(processesIn(folder)).toEqual([]);

  // The launcher's end calls a start off too.
  await launcher.click('Start');
  await launcher.sees('Starting');
  expect(await launcher.quit('SIGTERM')).toBe(0);
  release();
  expect(processesIn(folder)).toEqual([]);
  expect(await readdir(folder)).not.toContain('q7-console.log');

  await useFreePort(`${folder}/server.properties`);
  await launcher.start();
  await launcher.click('Servers');
  await launcher.click('Start');
  await launcher.sees('Running');
  const { pid } = await launcher.invoke('host_status', { id: 'held' });
  expect(processesIn(folder)).toEqual([pid]);
  await launcher.click('Stop');
  await launcher.sees('Stopped');
});

test('a start while the launcher ends, waiting for a server to stop, becomes the launcher once it has ended', async ({
  launcher,
  desktop,
}) => {
  await writeServer(launcher, 'slow');
  await launcher.job(await launcher.invoke('host_start', { id: 'slow' }));
  await until('the server to be up', async () =>
    (await launcher.invoke('host_status', { id: 'slow' })).lines.includes('Done (0.1s)! For help, type "help"'),
  );
  const { pid } = await launcher.invoke('host_status', { id: 'slow' });
  // Stopped, it reads no "stop" until it goes on: the launcher's end waits for it.
  process.kill(pid!, 'SIGSTOP');
  launcher.program.signal('SIGTERM');
  await expect.poll(() => launcher.windows()).toEqual([]);

  const next = launcher.spawn();
  await until(
    'the new start to wait or give up',
    () => next.stderr.includes('is ending') || next.exitCode !== undefined,
  );
  process.kill(pid!, 'SIGCONT');
  expect(await launcher.program.ended()).toBe(0);
  await until('its window', async () => (await desktop.windowsOf(next.pid)).length > 0 || next.exitCode !== undefined);
  expect(next.exitCode, next.stderr).toBeUndefined();
  next.signal('SIGTERM');
  expect(await next.ended()).toBe(0);
});

test('a running server keeps an update of the launcher from installing, which would cut its players off', async ({
  launcher,
  services,
}) => {
  await writeServer(launcher, 'busy');
  await launcher.job(await launcher.invoke('host_start', { id: 'busy' }));
  new Updates(services).publish('beta', { version: '9.0.0', package: Buffer.from('package'), signature: 'signed' });
  expect((await launcher.invoke('check_app_update')).state).toBe('available');
  expect(await launcher.rejection('install_app_update')).toMatchObject({
    message: 'stop the local servers first',
    context: { reason: 'busyUpdate' },
  });
  expect(await launcher.invoke('host_status', { id: 'busy' })).toMatchObject({ running: true });
  await launcher.invoke('set_nick', { nick: 'Steve' });
  await launcher.reload();
  await launcher.click({ name: 'Settings', within: { role: 'navigation' } });
  await launcher.click('Install 9.0.0 and restart');
  await launcher.sees("The launcher can't update while a game, a server on this computer or a download is running");
  await launcher.screenshotThemes('update-refused');

  // Still offered once the server has stopped.
  await launcher.invoke('host_stop', { id: 'busy' });
  const update = await launcher.job(await launcher.invoke('install_app_update'), 'failed');
  expect(update.error?.context.reason).toBe('updateSignature');
});

test('with no source service Mohist, Magma, Arclight and SpongeVanilla servers come from their own services and start, and a changed service is named', async ({
  stoppedLauncher,
  services,
}) => {
  const jar = zip(await serverJarEntries());
  const files = [
    serveMohist(services, 'mohist', '1.20.1', jar),
    serveMagma(services, '21.1.41-beta', jar),
    serveArclight(services, '1.21.1', jar),
    serveSponge(services, '1.21.1', jar),
  ];
  serveMohist(services, 'youer', '1.21.1', jar);
  const launcher = await stoppedLauncher.start();
  await launcher.invoke('set_nick', { nick: 'Steve' });
  await launcher.reload();

  await launcher.click('Servers');
  await launcher.click({ name: 'Create server', within: { css: '.panel' } });
  const kinds = () => launcher.evaluate(() => [...document.querySelectorAll('option')].map(({ text }) => text));
  await until('every kind to be offered', async () => (await kinds()).includes('Waterfall (proxy)'));
  expect((await kinds()).slice(0, 16)).toEqual([
    ...['Paper', 'Purpur', 'Folia', 'Vanilla', 'Fabric', 'Quilt', 'NeoForge', 'Forge', 'Spigot (BuildTools)'],
    ...['Mohist', 'Youer', 'Magma', 'Arclight', 'SpongeVanilla', 'Velocity (proxy)', 'Waterfall (proxy)'],
  ]);
  await launcher.select({ role: 'combobox', name: 'Server software' }, 'Arclight');
  await until('the name of its newest version', () =>
    launcher.evaluate(() => [...document.querySelectorAll('input')].some((input) => input.value === 'Arclight 1.21.1')),
  );
  await launcher.click('I accept the Minecraft EULA');
  await launcher.screenshotThemes('server-create-arclight');
  await launcher.click('Create');
  const created = await launcher.event('q7-task', (task) => task.kind === 'server' && task.state !== 'running');
  expect(created.notes).toEqual(['server:arclight-1-21-1']);

  const others = [
    { name: 'Mohist', software: 'mohist', mc: '1.20.1' },
    { name: 'Magma', software: 'magma', mc: '1.21.1' },
    { name: 'Sponge', software: 'spongevanilla', mc: '1.21.1' },
  ];
  for (const spec of others)
    await launcher.job(await launcher.invoke('host_create', { spec: { ...spec, eula: true } }));
  const records = await launcher.invoke('host_list');
  expect(records.map(({ id, build, sourceUrl, javaMajor }) => ({ id, build, sourceUrl, javaMajor }))).toEqual(
    expect.arrayContaining([
      { id: 'arclight-1-21-1', build: 'FeudalKings/1.0.2', sourceUrl: files[2]!.url, javaMajor: 21 },
      { id: 'mohist', build: '4242', sourceUrl: files[0]!.url, javaMajor: 17 },
      { id: 'magma', build: '21.1.41-beta', sourceUrl: files[1]!.url, javaMajor: 21 },
      { id: 'sponge', build: '1.21.1-12.0.2', sourceUrl: files[3]!.url, javaMajor: 21 },
    ]),
  );
  for (const { id } of records) {
    await useFreePort(launcher.path('servers', id, 'server.properties'));
    await launcher.job(await launcher.invoke('host_start', { id }));
    await until(`${id} to be up`, async () =>
      (await launcher.invoke('host_status', { id })).lines.includes('Done (0.1s)! For help, type "help"'),
    );
    await launcher.invoke('host_stop', { id });
  }

  services.route('GET https://api.mohistmc.com/project/youer/versions', () => ({ versions: ['1.21.1'] }));
  await launcher.click({ name: 'Create server', within: { css: '.panel' } });
  await launcher.select({ role: 'combobox', name: 'Server software' }, 'Youer');
  await launcher.sees({ text: /MohistMC answered in a form the launcher doesn't know/ });
  await launcher.screenshotThemes('server-create-changed-service');
  expect(await launcher.rejection('host_versions', { software: 'youer' })).toMatchObject({
    code: 'parse',
    context: { reason: 'unknownAnswer', service: 'MohistMC' },
  });
});

test('where git is missing a Spigot server is refused before BuildTools is fetched, and says so', async ({
  stoppedLauncher,
  services,
  desktop,
}) => {
  const buildTools = serveSpigot(services, '1.21.1', zip({ 'BuildTools.class': 'never run' }));
  const withoutGit = desktop.path('without-git');
  await mkdir(withoutGit);
  const programs = (await readdir('/usr/bin')).filter((name) => name !== 'git');
  await Promise.all(programs.map((name) => symlink(`/usr/bin/${name}`, `${withoutGit}/${name}`)));
  const launcher = await stoppedLauncher.start({ env: { PATH: `${desktop.path('bin')}:${withoutGit}` } });
  await launcher.invoke('set_nick', { nick: 'Steve' });
  await launcher.reload();

  await launcher.click('Servers');
  await launcher.click({ name: 'Create server', within: { css: '.panel' } });
  await launcher.select({ role: 'combobox', name: 'Server software' }, 'Spigot (BuildTools)');
  await until('the name of its version', () =>
    launcher.evaluate(() => [...document.querySelectorAll('input')].some((input) => input.value === 'Spigot 1.21.1')),
  );
  await launcher.click('I accept the Minecraft EULA');
  await launcher.click('Create');
  const failed = await launcher.event('q7-task', (task) => task.kind === 'server' && task.state === 'failed');
  expect(failed.error).toMatchObject({ message: 'git is not installed', context: { reason: 'spigotGit' } });
  await launcher.sees({ text: /git is not installed\. BuildTools needs it to build Spigot/ });
  await launcher.screenshotThemes('server-spigot-without-git');
  expect(services.requests(buildTools.url)).toEqual([]);
  expect(await readdir(launcher.path('servers'))).toEqual([]);
});
