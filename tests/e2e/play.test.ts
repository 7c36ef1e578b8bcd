import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { existsSync } from 'node:fs';
import { mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { expect, isRunning, type Launcher, modJar, test, until } from './rig';
import { createInstance, Instance } from './rig/instances';
import { Tray } from './rig/tray';

const lastCrashPath = (instance: Instance) => instance.path('..', 'last-crash.json');

async function lastCrash(instance: Instance) {
  return JSON.parse(await readFile(lastCrashPath(instance), 'utf8')) as {
    exitCode: number;
    crashReport: string | null;
  };
}

/** Waits for a line of the job's live log, and gives it. */
async function logged(launcher: Launcher, job: number, piece: string): Promise<string> {
  return until(`"${piece}" in the live log`, async () => {
    const lines = (await launcher.events('q7-log')).flatMap((batch) => (batch.id === job ? batch.lines : []));
    return lines.find(({ text }) => text.includes(piece))?.text;
  });
}

test('an instance is installed, played, and played again with every host down', async ({
  stoppedLauncher,
  desktop,
  services,
}) => {
  const launcher = await stoppedLauncher.start({ env: { Q7_HOME: desktop.path('dữ liệu'), LC_ALL: 'C' } });
  expect((await launcher.rejection('play', { id: 'survival' })).context.reason).toBe('noNick');
  const instance = await createInstance(launcher);
  const { id } = instance;
  await launcher.invoke('set_settings', { patch: { defaultMemoryMb: 600 } });

  const { job, report } = await instance.play('title', 'stderr a complaint', 'sleep 1000', 'stdout a second later');
  expect(report.missing).toEqual([]);
  expect(report.assets).toBe(4);
  expect(report.command).toContain('-Xmx600m');
  expect(report.options).toMatchObject({ username: 'Steve', uuid: '5627dd98e6be3c21b8a8e92344183641' });
  await logged(launcher, job.id, '/INFO]: Sound engine started');

  expect(await launcher.invoke('get_instance', { id })).toMatchObject({ running: true, busy: true });
  for (const sameInstance of [id, id.toUpperCase()]) {
    expect((await launcher.rejection('play', { id: sameInstance })).context.reason).toBe('busy');
  }

  await instance.game.tell('exit 0');
  await launcher.job(job.id, 'exited');
  const played = await launcher.invoke('get_instance', { id });
  expect(played).toMatchObject({ running: false, memoryMb: null, lastPlayed: expect.any(String) as string });
  expect(played.playSeconds).toBeGreaterThan(0);
  const log = await readFile(job.logFile!, 'utf8');
  expect(log).toContain('--accessToken <token>');
  expect(log).toContain('\n[err] a complaint\n');
  expect(await readdir(launcher.path('tmp'))).toEqual([]);
  expect((await launcher.rejection('stop_game', { id })).message).toBe('the game is not running');

  services.forgetRequests();
  await launcher.job(await instance.launch('exit 0'), 'exited');
  expect(services.requests()).toEqual([]);

  services.down();
  await launcher.restart({ env: { Q7_HOME: launcher.path(), Q7_META_TTL_S: '0' } });
  const offline = await instance.play('title');
  expect(await launcher.quit()).toBe(0);
  expect(launcher.program.stderr).not.toContain('still running');
  expect(isRunning(offline.report.pid), 'the game outlives the launcher').toBe(true);
});

test('old versions find their natives and assets, and a loader its mods', async ({ launcher, desktop }) => {
  const ancient = await createInstance(launcher, { name: 'Ancient', mc: '1.5.2' });
  const { report } = await ancient.play('title');
  expect(report).toMatchObject({ natives: ['liblwjgl64.so'], missing: [] });
  expect(report.options.assetsDir).toBe(ancient.path('resources'));
  expect(await readFile(ancient.path('resources/icons/icon_16x16.png'), 'utf8')).toBe('a small icon');

  const modded = await createInstance(launcher, { name: 'Modded', loader: 'fabric' });
  await desktop.write(modded.path('mods/calm.jar'), modJar({ id: 'calm' }));
  await desktop.write(modded.path('mods/wild.jar'), modJar({ id: 'wild', orders: ['exit 1'] }));
  const { error } = await launcher.job(await modded.launch(), 'failed');
  expect(error?.context).toMatchObject({ exit_code: 'Some(1)', bisect: 'auto' });
  const { loader, loaderProfileId } = await launcher.invoke('get_instance', { id: modded.id });
  expect(loader.version).toBeTruthy();
  expect((await modded.game.report())?.classPath.at(-1)).toContain(`/${loaderProfileId}.jar`);
});

test('a crash and a kill are recorded until a run ends well', async ({ launcher }) => {
  const instance = await createInstance(launcher);
  const killed = await instance.play('title');
  process.kill(killed.report.pid, 'SIGKILL');
  expect((await launcher.job(killed.job.id, 'failed')).error).toEqual({
    code: 'process',
    message: 'the game closed with an error',
    context: { reason: 'gameCrashed', exit_code: 'Some(137)', log: killed.job.logFile },
  });
  expect(await lastCrash(instance)).toMatchObject({ exitCode: 137, crashReport: null });

  await launcher.job(await instance.launch('exit 0'), 'exited');
  expect(existsSync(lastCrashPath(instance))).toBe(false);

  const crashed = await launcher.job(await instance.launch('crash Out of luck'), 'failed');
  expect(crashed.error?.context.exit_code).toBe('Some(255)');
  expect(await readFile((await lastCrash(instance)).crashReport!, 'utf8')).toContain('Out of luck');
});

test('Stop ends a game with a window, one without, and what a game left behind', async ({ launcher }) => {
  const instance = await createInstance(launcher);
  const stop = async (job: number) => {
    await launcher.invoke('stop_game', { id: instance.id });
    const { logFile } = await launcher.job(job, 'exited');
    expect(existsSync(lastCrashPath(instance))).toBe(false);
    return readFile(logFile!, 'utf8');
  };

  const windowed = await instance.play('window', 'title');
  await logged(launcher, windowed.job.id, 'Sound engine started');
  expect(await stop(windowed.job.id), 'it leaves by itself').toContain('Stopping!');

  const windowless = await instance.play('title');
  expect(await stop(windowless.job.id)).not.toContain('Stopping!');
  expect(isRunning(windowless.report.pid)).toBe(false);

  const hung = await instance.play('title', 'log ERROR java.lang.OutOfMemoryError: Java heap space');
  await logged(launcher, hung.job.id, 'OutOfMemoryError');
  await launcher.invoke('stop_game', { id: instance.id });
  const { error } = await launcher.job(hung.job.id, 'failed');
  expect(error?.context).toMatchObject({ reason: 'gameCrashed', rule: 'jvm.heap_oom' });
  expect((await lastCrash(instance)).exitCode).not.toBe(0);

  const parent = await instance.play('leave-child', 'exit 0');
  const child = Number((await logged(launcher, parent.job.id, 'Started child')).split(' ').at(-1));
  await expect.poll(() => launcher.program.stderr).toContain('còn 1 tiến trình con');
  await stop(parent.job.id);
  await expect.poll(() => isRunning(child)).toBe(false);
});

test('with a tray the window goes while the game runs, and comes back', async ({ stoppedLauncher, desktop }) => {
  const tray = await Tray.start(desktop);
  const launcher = await stoppedLauncher.start({ env: { Q7_GAME_OFFSCREEN: '1' } });
  const instance = await createInstance(launcher);
  await instance.launch();
  await expect.poll(() => tray.icon).toBeDefined();
  await expect.poll(() => launcher.windows()).toEqual([]);

  const { pid } = await until("the game's report", () => instance.game.report());
  const window = await until("the game's window", async () => (await desktop.windowsOf(pid))[0]);
  // The window manager keeps a corner of it on the screen.
  await expect.poll(() => desktop.xdotool('getwindowgeometry', window)).toMatch(/Position: -\d+,-\d+/);

  await instance.game.tell('exit 0');
  await launcher.mainWindow();
  await expect.poll(() => tray.icon).toBeUndefined();
  expect(await launcher.invoke('list_tasks')).toMatchObject([{ kind: 'launch', state: 'exited' }]);
});

test('a launch that cannot work says why', async ({ stoppedLauncher, desktop, mojang }) => {
  const launcher = await stoppedLauncher.start({ env: { Q7_HOME: desktop.path('a:b') } });
  const failure = async (instance: Instance) => (await launcher.job(await instance.launch(), 'failed')).error;
  expect((await failure(await createInstance(launcher)))?.message).toContain('":" in its path');

  mojang.addVersion({ id: 'odd', document: { javaVersion: { component: 'none', majorVersion: 11 } } });
  await launcher.restart({});
  expect((await failure(await createInstance(launcher, { mc: 'odd' })))?.context).toMatchObject({
    reason: 'platformUnsupported',
    cause: 'java',
    platformLabel: 'Linux x64',
    javaMajor: '11',
  });
});

test('a game that outlives the launcher keeps its instance and the data folder from what would change them', async ({
  stoppedLauncher,
  desktop,
}) => {
  const xdg = desktop.path('home', '.local', 'share');
  const home = join(xdg, 'KVNLauncher');
  const elsewhere = desktop.path('elsewhere');
  await mkdir(elsewhere);
  const env = { Q7_HOME: undefined, XDG_DATA_HOME: xdg, Q7_TEST_PICK_FOLDER: elsewhere, Q7_GAME_OFFSCREEN: '1' };
  const launcher = await stoppedLauncher.start({ env });
  const { id } = await createInstance(launcher);
  await launcher.job(await launcher.invoke('install_instance', { id }));
  const instance = new Instance(launcher, id, home);
  await mkdir(instance.path('saves', 'World'), { recursive: true });
  await writeFile(instance.path('saves', 'World', 'level.dat'), '');
  const { report } = await instance.play();
  expect(await launcher.quit()).toBe(0);
  expect(isRunning(report.pid)).toBe(true);

  await launcher.start({ env });
  const refused: [string, object][] = [
    ['play', { id }],
    ['backup_world', { id, dir: 'World' }],
    ['delete_world', { id, dir: 'World' }],
    ['repair_instance', { id }],
    ['delete_instance', { id }],
  ];
  for (const [command, args] of refused) {
    expect(await launcher.rejection(command, args), command).toMatchObject({ context: { reason: 'gameRunning' } });
  }
  expect(await launcher.invoke('pick_data_dir')).toBe(elsewhere);
  expect(await launcher.rejection('move_data_dir', { folder: elsewhere })).toMatchObject({
    context: { reason: 'busyMove' },
  });

  process.kill(report.pid, 'SIGKILL');
  await until('the game to end', () => !isRunning(report.pid));
  // What else works in the folder, such as a browser that the game opened, is no game.
  const browser = spawn('sleep', ['600'], { cwd: instance.path() });
  await once(browser, 'spawn');
  await launcher.job(await instance.launch('exit 0'), 'exited');
  browser.kill('SIGKILL');
});
