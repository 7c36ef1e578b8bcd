import { readdirSync, readFileSync } from 'node:fs';
import { mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Progress } from '../../frontend/src/api/generated';
import type { Order } from '../game/game';
import { modrinthId } from '../services/modrinth';
import { buildDir, expect, type Launcher, modJar, type Services, test, until } from './rig';
import { createInstance, installInstance, type Instance } from './rig/instances';
import { startCall } from './rig/bridge';
import { Tray } from './rig/tray';

/** Quitting may leave work undone, but never keeps the player waiting longer. */
const quitLimitMs = 2000;

/** The launcher that has test commands, such as hiding its window as a game does. */
const withDesktopCommands = { executable: join(buildDir, 'test-desktop-launcher') };

const quickRounds = { Q7_BISECT_WATCH_MS: '300', Q7_GAME_OFFSCREEN: '1', Q7_KEEP_WINDOW_WHILE_PLAYING: '1' };

/** The Java processes whose command line names the instance's game folder. */
function gamesOf(instance: Instance): number[] {
  return readdirSync('/proc')
    .map(Number)
    .filter((pid) => {
      try {
        return pid > 0 && readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(instance.path());
      } catch {
        return false;
      }
    });
}

interface Context {
  launcher: Launcher;
  services: Services;
  tray: Tray;
}

/**
 * Puts the launcher in the middle of something that waits, and returns once it waits. Gives what ends the wait, or
 * checks what the quit left.
 */
type Situation = (context: Context) => Promise<(() => unknown) | void>;

const situations: Record<string, Situation> = {
  'a version install waits on a download that never comes': async ({ launcher, services }) => {
    const instance = await createInstance(launcher);
    const stalled = /piston-data\.mojang\.com|libraries\.minecraft\.net/;
    const release = services.hold(stalled);
    await launcher.invoke('install_instance', { id: instance.id });
    await until('the stalled download', () => services.requests(stalled).length > 0);
    return release;
  },

  'a content install waits on a download that never comes': async ({ launcher, services }) => {
    const instance = await installInstance(launcher, { loader: 'fabric' });
    const release = services.hold('cdn.modrinth.com');
    const args = { instance: instance.id, project: modrinthId('lanterns'), title: 'Lanterns' };
    await launcher.invoke('install_content', args);
    await until('the stalled download', () => services.requests('cdn.modrinth.com').length > 0);
    return release;
  },

  'a folder dialog waits for the player': async ({ launcher }) => {
    const [main] = await launcher.windows();
    void launcher.call('import_pick_folder').catch(() => undefined);
    await until('the dialog', async () => (await launcher.windows()).some((window) => window !== main));
  },

  'a bisect waits on its game, with the window in the tray': async ({ launcher }) => {
    const instance = await installInstance(launcher, { loader: 'fabric' });
    await mkdir(instance.path('mods'), { recursive: true });
    const orders: Record<string, Order[]> = { a: ['sleep 600000'], b: ['crash Boom'] };
    for (const id of ['a', 'b', 'c'])
      await writeFile(instance.path('mods', `${id}.jar`), modJar({ id, orders: orders[id] }));
    await launcher.invoke('bisect_start', { id: instance.id });
    await until('the first game', () => gamesOf(instance).length > 0);
    // The window may go before the script's answer comes back, so the tray tells that it went.
    await launcher.evaluate(startCall, 'test_hide_to_tray', '{}', false, {}).catch(() => undefined);
    await until('the tray icon', () => launcher.windows().then((windows) => windows.length === 0));
  },

  "a bisect watches its round's game for a late crash": async ({ launcher }) => {
    const instance = await installInstance(launcher, { loader: 'fabric' });
    await mkdir(instance.path('mods'), { recursive: true });
    for (const id of ['a', 'b']) await writeFile(instance.path('mods', `${id}.jar`), modJar({ id }));
    // The pause outlasts the launcher's look for the title screen, so the quit comes in the watch after it.
    await instance.game.onStart('title', 'sleep 3000', 'log INFO Watched');
    await launcher.invoke('bisect_start', { id: instance.id });
    const logs = launcher.path('logs', instance.id);
    await until('the round watched', async () => {
      const texts = await Promise.all((await readdir(logs)).map((name) => readFile(join(logs, name), 'utf8')));
      return texts.some((text) => text.includes('Watched'));
    });
    return () => until("the round's game ended", () => gamesOf(instance).length === 0);
  },

  "a launch waits on the lock of another launcher's Java install": async ({ launcher }) => {
    const instance = await installInstance(launcher);
    const { job } = await instance.play('sleep 600000');
    for (const pid of gamesOf(instance)) process.kill(pid, 'SIGKILL');
    await launcher.job(job.id, 'exited').catch(() => undefined);
    const [lock] = (await readdir(launcher.path('locks'))).filter((name) => name.startsWith('java-'));
    // The lock goes with flock alone, so that no later case waits on what its command leaves running.
    const holder = launcher.desktop.spawn([
      'flock',
      '--close',
      launcher.path('locks', lock!),
      'sh',
      '-c',
      'echo held; exec sleep 600',
    ]);
    await holder.firstLine();
    const launch = await instance.launch();
    const isJava = (progress: Progress) =>
      progress.kind === 'stage' && progress.id === launch && progress.stage === 'java';
    await launcher.event('q7-progress', isJava);
    return () => holder.signal('SIGKILL');
  },
};

type Way = (context: Context) => Promise<unknown>;

const ways: Record<string, Way> = {
  SIGTERM: ({ launcher }) => Promise.resolve(launcher.program.signal('SIGTERM')),
  SIGINT: ({ launcher }) => Promise.resolve(launcher.program.signal('SIGINT')),
  "the tray's quit": ({ tray }) => tray.choose('Quit launcher (the game keeps running)'),
  // The click itself: finding the button takes WebDriver longer than the quit.
  "the window's close": ({ launcher }) =>
    launcher.evaluate(() => document.querySelector<HTMLElement>('.window-close')!.click()).catch(() => undefined),
  'a second start with --q7-quit': ({ launcher }) => launcher.run('--q7-quit'),
};

/** Every way of quitting, and every kind of wait, at least once. */
const cases: [way: string, situation: string][] = [
  ['SIGTERM', 'a version install waits on a download that never comes'],
  ["the window's close", 'a content install waits on a download that never comes'],
  ['a second start with --q7-quit', 'a folder dialog waits for the player'],
  ["the tray's quit", 'a bisect waits on its game, with the window in the tray'],
  ["the window's close", "a bisect watches its round's game for a late crash"],
  ['SIGINT', "a launch waits on the lock of another launcher's Java install"],
];

/** Where the quick rounds do not serve: a watch longer than any quit, so that the quit lands inside it. */
const environments: Record<string, Record<string, string>> = {
  "a bisect watches its round's game for a late crash": { ...quickRounds, Q7_BISECT_WATCH_MS: '600000' },
};

test('quitting in the middle of any wait ends the launcher within 2 s', async ({
  stoppedLauncher,
  services,
  modrinth,
  desktop,
}) => {
  modrinth.add({ slug: 'lanterns' });
  const tray = await Tray.start(desktop);
  const times: Record<string, number> = {};
  for (const [way, situation] of cases) {
    const env = environments[situation] ?? quickRounds;
    const launcher = await stoppedLauncher.start({ ...withDesktopCommands, env });
    const end = await situations[situation]!({ launcher, services, tray });

    const asked = performance.now();
    await ways[way]!({ launcher, services, tray });
    expect(await launcher.program.ended()).toBe(0);
    times[`${way}, while ${situation}`] = Math.round(performance.now() - asked);
    await end?.();
  }
  console.log(times);
  for (const time of Object.values(times)) expect(time).toBeLessThan(quitLimitMs);
});
