import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { readFileSync, readdirSync, lstatSync, statfsSync } from 'node:fs';
import { mkdir, readdir, rm, writeFile } from 'node:fs/promises';
import { join, relative } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { gzipSync } from 'node:zlib';
import nbt from 'prismarine-nbt';
import { stableFabricLoader } from '../services/fabric';
import type { Modrinth } from '../services/modrinth';
import { modrinthId } from '../services/modrinth';
import { latestRelease } from '../services/mojang';
import type { Order } from '../game/game';
import { answerOf, startCall } from './rig/bridge';
import { digest, expect, type Launcher, modJar, type Services, test, until } from './rig';
import { createInstance, Instance } from './rig/instances';
import type { Environment } from './rig/program';

/** How often each operation is killed. `scripts/kill-test 20` runs the long form. */
const kills = Number(process.env.KVN_KILLS ?? 2);

/** Only ends a round that hangs. */
const roundLimit = 120_000;

/** How often a round is tried, each time with an earlier moment, before kills that come after the end fail it. */
const triesOfARound = 4;

const quickRounds: Environment = { Q7_BISECT_WATCH_MS: '300', Q7_GAME_OFFSCREEN: '1' };

/** Each round of every operation works on a data folder of its own. */
interface Round {
  launcher: Launcher;
  home: string;
  services: Services;
  modrinth: Modrinth;
}

/** An operation under way. */
interface Outcome {
  /** Resolves once it has ended well, and throws when it has ended otherwise. */
  (): Promise<unknown>;
  ended(): Promise<boolean>;
}

interface Operation {
  env?: Environment;
  /** Milliseconds that every answer of the stand-in services takes, so that a kill can land in any part. */
  slow?: number;
  /** Makes what the operation works on, in a started launcher; gives the instance. */
  prepare(round: Round): Promise<Instance>;
  begin(round: Round, instance: Instance): Promise<Outcome>;
  /** What must hold after a kill and a restart (`done` false) and once it has been done again. */
  check(round: Round, instance: Instance, done: boolean): Promise<void> | void;
  /** How far it has come; by default what has been written to the data folder. */
  progress?(round: Round): Promise<number>;
}

/** Entries and blocks of 64 KiB below a folder, so that a growing file counts as it grows. */
function written(folder: string): number {
  let amount = 0;
  const visit = (dir: string) => {
    let names: string[];
    try {
      names = readdirSync(dir);
    } catch {
      return;
    }
    for (const name of names) {
      const path = join(dir, name);
      try {
        const stat = lstatSync(path);
        amount += 1 + Math.floor(stat.size / 65536);
        if (stat.isDirectory()) visit(path);
      } catch {
        // It went while we looked.
      }
    }
  };
  visit(folder);
  return amount;
}

function filesBelow(folder: string): string[] {
  try {
    return readdirSync(folder, { recursive: true, withFileTypes: true })
      .filter((entry) => entry.isFile())
      .map((entry) => join(entry.parentPath, entry.name));
  } catch {
    return [];
  }
}

const sha1Of = (path: string) => digest('sha1', readFileSync(path));

/** The file's bytes, or nothing when the restarted launcher has meanwhile cleared it away, as it may a record it undid. */
function bytesIfThere(path: string): Buffer | undefined {
  try {
    return readFileSync(path);
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === 'ENOENT') return undefined;
    throw error;
  }
}

/** What a restarted launcher must never show: a record that cannot be read, a half-written file, a damaged object. */
async function audit(launcher: Launcher, home: string): Promise<void> {
  const files = filesBelow(home).filter((path) => !relative(home, path).startsWith('logs/'));
  for (const path of files.filter((file) => file.endsWith('.json'))) {
    const bytes = bytesIfThere(path);
    if (bytes) expect(() => void JSON.parse(bytes.toString('utf8')), relative(home, path)).not.toThrow();
  }
  const leftovers = () => filesBelow(home).filter((path) => /\.part$/.test(path));
  await expect.poll(leftovers).toEqual([]);
  for (const path of files.filter((file) => /\/(store|assets)\/objects\/[0-9a-f]{2}\/[0-9a-f]{40}$/.test(file))) {
    const bytes = bytesIfThere(path);
    if (bytes) expect(digest('sha1', bytes), relative(home, path)).toBe(path.slice(-40));
  }
  for (const document of files.filter((file) => /\/versions\/[^/]+\/[^/]+\.json$/.test(file))) {
    const { libraries = [], downloads } = JSON.parse(readFileSync(document, 'utf8')) as {
      libraries?: { downloads?: { artifact?: { path: string; sha1: string } } }[];
      downloads?: { client?: { sha1: string } };
    };
    const named = libraries.flatMap(({ downloads }) => (downloads?.artifact ? [downloads.artifact] : []));
    const client = downloads?.client && { path: document.replace(/\.json$/, '.jar'), sha1: downloads.client.sha1 };
    for (const { path, sha1 } of [
      ...named.map((one) => ({ ...one, path: join(home, 'libraries', one.path) })),
      ...(client ? [client] : []),
    ]) {
      if (files.includes(path)) expect(sha1Of(path), relative(home, path)).toBe(sha1);
    }
  }
  const instances = await launcher.invoke('list_instances');
  for (const { id } of instances) await launcher.invoke('get_instance', { id });
}

/** Ends the games that outlive a killed launcher, as a player would before starting it again. */
function endGamesOf(home: string): void {
  for (const pid of readdirSync('/proc').map(Number).filter(Boolean)) {
    try {
      if (readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(home)) process.kill(pid, 'SIGKILL');
    } catch {
      // Not ours, or gone.
    }
  }
}

/** Starts a command that answers only when its work is done, and gives the wait for that answer. */
async function send(launcher: Launcher, command: string, args: object): Promise<Outcome> {
  const call = await launcher.evaluate(startCall, command, JSON.stringify(args), false, {});
  const outcome = async () => {
    const { status, text } = await until(`the answer to ${command}`, () => launcher.evaluate(answerOf, call));
    if (status !== 200) throw new Error(`${command} answered ${status}: ${text}`);
    return JSON.parse(text) as unknown;
  };
  return Object.assign(outcome, { ended: async () => (await launcher.evaluate(answerOf, call)) !== null });
}

function jobOutcome(launcher: Launcher, job: number): Outcome {
  const ended = async () => (await launcher.invoke('list_tasks')).find(({ id }) => id === job)?.state !== 'running';
  return Object.assign(() => launcher.job(job), { ended });
}

const unnamed = (entries: object) => nbt.writeUncompressed(nbt.comp(entries, '') as nbt.NBT);

/** A world of many files, and the digests of all of them. */
async function writeWorld(folder: string): Promise<Record<string, string>> {
  await mkdir(join(folder, 'region'), { recursive: true });
  await writeFile(join(folder, 'level.dat'), gzipSync(unnamed({ Data: nbt.comp({ LevelName: nbt.string('Isle') }) })));
  for (let n = 0; n < 96; n++) await writeFile(join(folder, 'region', `r.${n}.0.mca`), randomBytes(256 << 10));
  return digestsOf(folder);
}

function digestsOf(folder: string): Record<string, string> {
  return Object.fromEntries(filesBelow(folder).map((path) => [relative(folder, path), sha1Of(path)]));
}

const letters = (count: number) => Array.from({ length: count }, (_, i) => String.fromCharCode(97 + i));
const modNames = async (instance: Instance) => (await readdir(instance.path('mods')).catch(() => [])).sort();

/** The digests of the world that an operation must never lose, by instance. */
const worlds = new Map<string, Record<string, string>>();

const published = new WeakSet<Modrinth>();
const mods = ['lanterns', 'wicks', 'ropes', 'glue', 'ladders', 'torches'];

const operations: Record<string, Operation> = {
  'a version install': {
    slow: 40,
    prepare: ({ launcher }) => createInstance(launcher),
    begin: async ({ launcher }, instance) =>
      jobOutcome(launcher, await launcher.invoke('install_instance', { id: instance.id })),
    check: async () => {},
  },

  'a content install': {
    slow: 20,
    prepare: async ({ launcher, modrinth }) => {
      for (const [index, slug] of published.has(modrinth) ? [] : mods.entries()) {
        const content = modJar({ id: slug, files: { 'pad.bin': randomBytes(1 << 20) } });
        modrinth.add({ slug }, { requires: index === 0 ? mods.slice(1) : [], content });
      }
      published.add(modrinth);
      const instance = await createInstance(launcher, { loader: 'fabric' });
      await launcher.job(await launcher.invoke('install_instance', { id: instance.id }));
      await mkdir(instance.path('mods'), { recursive: true });
      await writeFile(instance.path('mods', 'own.jar'), modJar({ id: 'own' }));
      return instance;
    },
    begin: async ({ launcher }, instance) => {
      const args = { instance: instance.id, project: modrinthId('lanterns'), title: 'Lanterns' };
      return jobOutcome(launcher, await launcher.invoke('install_content', args));
    },
    check: async ({ launcher }, instance, done) => {
      const { content } = await launcher.invoke('get_instance', { id: instance.id });
      for (const { file, sha1 } of content) expect(sha1Of(instance.path(file)), file).toBe(sha1);
      const names = await modNames(instance);
      expect(names).toContain('own.jar');
      const projects = names.map((file) => file.replace(/-[\d.]+\.jar$/, ''));
      if (done) expect(projects).toEqual(['own.jar', ...mods].sort());
    },
  },

  'an import': {
    slow: 20,
    prepare: async ({ launcher }) => {
      const source = launcher.desktop.path('home/.local/share/PrismLauncher/instances/sky');
      await mkdir(join(source, 'minecraft/mods'), { recursive: true });
      await writeFile(join(source, 'instance.cfg'), '[General]\nname=Skyblock\n');
      const components = [
        { uid: 'net.minecraft', version: latestRelease },
        { uid: 'net.fabricmc.fabric-loader', version: stableFabricLoader },
      ];
      await writeFile(join(source, 'mmc-pack.json'), JSON.stringify({ components }));
      for (const id of letters(6)) await writeFile(join(source, `minecraft/mods/${id}.jar`), modJar({ id }));
      worlds.set('source', await writeWorld(join(source, 'minecraft/saves/Island')));
      const instance = await createInstance(launcher, { name: 'Other' });
      await launcher.invoke('set_nick', { nick: 'Steve' });
      return instance;
    },
    begin: async ({ launcher }) => {
      const [source] = await launcher.invoke('import_detect');
      const { token, choices } = await launcher.invoke('import_scan', { token: source!.token });
      const args = { token, key: choices[0]!.key, include: [], name: null };
      return jobOutcome(launcher, await launcher.invoke('import_run', args));
    },
    check: async ({ launcher, home }, _, done) => {
      const source = launcher.desktop.path('home/.local/share/PrismLauncher/instances/sky/minecraft');
      expect(digestsOf(join(source, 'saves/Island'))).toEqual(worlds.get('source'));
      if (!done) return;
      const imported = (await launcher.invoke('list_instances')).filter(({ name }) => name.startsWith('Skyblock'));
      expect(imported.length).toBeGreaterThan(0);
      for (const { id } of imported) {
        const instance = new Instance(launcher, id, home);
        if (!(await readdir(instance.path('saves')).catch((): string[] => [])).includes('Island')) continue;
        expect(digestsOf(instance.path('saves/Island'))).toEqual(worlds.get('source'));
      }
    },
  },

  'a backup': {
    prepare: async ({ launcher }) => {
      const instance = await createInstance(launcher);
      worlds.set('backup', await writeWorld(instance.path('saves', 'Island')));
      return instance;
    },
    begin: ({ launcher }, instance) => send(launcher, 'backup_world', { id: instance.id, dir: 'Island' }),
    check: async ({ launcher, home }, instance, done) => {
      expect(digestsOf(instance.path('saves/Island'))).toEqual(worlds.get('backup'));
      const backups = join(home, 'backups', instance.id);
      const { backups: listed } = await launcher.invoke('list_worlds', { id: instance.id });
      const unlisted = () =>
        filesBelow(backups).filter((path) => !listed.some(({ file }) => path === join(backups, file)));
      await expect.poll(unlisted).toEqual([]);
      for (const { file } of listed) execFileSync('unzip', ['-tq', join(backups, file)]);
      if (done) expect(listed.length).toBeGreaterThan(0);
    },
  },

  'a restore': {
    prepare: async ({ launcher }) => {
      const instance = await createInstance(launcher);
      worlds.set('restore', await writeWorld(instance.path('saves', 'Island')));
      await launcher.invoke('backup_world', { id: instance.id, dir: 'Island' });
      await launcher.invoke('delete_world', { id: instance.id, dir: 'Island' });
      return instance;
    },
    begin: async ({ launcher, home }, instance) => {
      const [file] = await readdir(join(home, 'backups', instance.id));
      return send(launcher, 'restore_world', { id: instance.id, file });
    },
    check: async (_, instance, done) => {
      const saves = (await readdir(instance.path('saves')).catch(() => [])).filter((name) => !name.startsWith('.'));
      for (const world of saves) expect(digestsOf(instance.path('saves', world))).toEqual(worlds.get('restore'));
      if (done) expect(saves.length).toBeGreaterThan(0);
    },
  },

  'a bisect': {
    env: quickRounds,
    prepare: async ({ launcher }) => {
      const instance = await createInstance(launcher, { loader: 'fabric' });
      await launcher.job(await launcher.invoke('install_instance', { id: instance.id }));
      await mkdir(instance.path('mods'), { recursive: true });
      for (const id of letters(8)) {
        const orders: Order[] = id === 'f' ? ['crash Boom'] : [];
        await writeFile(instance.path('mods', `${id}.jar`), modJar({ id, name: `Mod ${id}`, orders }));
      }
      return instance;
    },
    begin: async ({ launcher }, instance) => {
      // A round's game that the killed launcher left running holds the instance, as a player's would: it is closed.
      await closeGames(instance);
      return jobOutcome(launcher, await launcher.invoke('bisect_start', { id: instance.id }));
    },
    check: async ({ launcher }, instance) => {
      await launcher.invoke('list_instances');
      const all = letters(8).map((id) => `${id}.jar`);
      await until('the mods to have their names back', async () => {
        return JSON.stringify(await modNames(instance)) === JSON.stringify(all);
      });
    },
    progress: async ({ launcher }) => (await launcher.events('q7-bisect')).length,
  },
};

async function startRound(round: Omit<Round, 'home'>, operation: Operation, home: string): Promise<Round> {
  await round.launcher.start({ env: { ...operation.env, Q7_HOME: home } });
  return { ...round, home };
}

const progressOf = (operation: Operation, round: Round) =>
  operation.progress ? operation.progress(round) : Promise.resolve(written(round.home));

/** Whether every thread of the process has come to a stop: a thread in a system call stops when it returns. */
function isStopped(pid: number): boolean {
  try {
    return readdirSync(`/proc/${pid}/task`).every((thread) => {
      return /^\d+ \(.*\) [tT]/s.test(readFileSync(`/proc/${pid}/task/${thread}/stat`, 'utf8'));
    });
  } catch {
    return false;
  }
}

async function pause(launcher: Launcher): Promise<void> {
  launcher.program.signal('SIGSTOP');
  await until('the launcher to stop', () => isStopped(launcher.program.pid));
}

/** How long the launcher runs between two looks at how far it has come, when it is stopped for each look: a copy
 * on a warm disk is over in a few milliseconds, sooner than a look at the data folder. */
const stepMs = 1;

/**
 * Lets the operation run until it has come to `moment`, kills the launcher, and gives how far the operation had come;
 * nothing when it had ended before that. The data folder is looked at with the launcher stopped, so that the kill
 * lands where it was seen; a page's record can only be read while it runs. The launcher is asked all along whether
 * the operation has ended: its answer takes longer than a look, and it keeps running in short steps meanwhile.
 */
async function killAt(operation: Operation, round: Round, moment: number, outcome: Outcome) {
  const { launcher } = round;
  const stops = !operation.progress;
  let ended = false;
  let asking: Promise<void> | undefined;
  const deadline = Date.now() + roundLimit;
  while (Date.now() < deadline) {
    if (stops) await pause(launcher);
    const at = await progressOf(operation, round);
    if (at >= moment || ended) return (await launcher.kill(), ended ? undefined : at);
    if (stops) launcher.program.signal('SIGCONT');
    // Once the launcher has been killed, an answer on its way is lost.
    asking ??= outcome
      .ended()
      .then(
        (answer) => void (ended = answer),
        () => {},
      )
      .finally(() => (asking = undefined));
    await (stops ? sleep(stepMs) : new Promise((resolve) => setImmediate(resolve)));
  }
  throw new Error('The operation neither came to the moment to kill nor ended');
}

/** Ends the Java processes whose command line names the instance's game folder, and waits until they are gone. */
async function closeGames(instance: Instance): Promise<void> {
  const games = () =>
    readdirSync('/proc')
      .map(Number)
      .filter((pid) => {
        try {
          return pid > 0 && readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(instance.path());
        } catch {
          return false;
        }
      });
  for (const pid of games()) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // It ended by itself meanwhile.
    }
  }
  await until("the killed launcher's games to end", () => games().length === 0);
}

/** What a restart after a kill or a full disk must find, and that the operation then runs again to success. */
async function recoversAndRedoes(operation: Operation, round: Round, instance: Instance): Promise<void> {
  await audit(round.launcher, round.home);
  await operation.check(round, instance, false);
  await (
    await operation.begin(round, instance)
  )();
  await audit(round.launcher, round.home);
  await operation.check(round, instance, true);
}

for (const [name, operation] of Object.entries(operations)) {
  test(
    `${name} killed at any moment loses nothing and succeeds when done again`,
    { timeout: roundLimit * (kills + 1) },
    async ({ stoppedLauncher, services, modrinth }) => {
      const base = { launcher: stoppedLauncher, services, modrinth };

      // An undisturbed run shows how far the operation goes.
      let round = await startRound(base, operation, stoppedLauncher.desktop.path('calibration'));
      let instance = await operation.prepare(round);
      let before = await progressOf(operation, round);
      await (
        await operation.begin(round, instance)
      )();
      const span = (await progressOf(operation, round)) - before;
      await operation.check(round, instance, true);
      await round.launcher.quit();

      if (operation.slow) services.slow(/./, operation.slow);
      for (let kill = 0; kill < kills; kill++) {
        // A kill that comes once all is done tries nothing new: that round is done again, with an earlier moment.
        let share = Math.random() * 0.9;
        for (let attempt = 1; ; attempt++, share /= 2) {
          round = await startRound(base, operation, stoppedLauncher.desktop.path(`round-${kill}-${attempt}`));
          instance = await operation.prepare(round);
          before = await progressOf(operation, round);
          const outcome = await operation.begin(round, instance);
          const landed = await killAt(operation, round, before + share * span, outcome);
          const at = landed === undefined ? span : landed - before;
          const inside = at < span;
          if (process.env.KVN_KILLS_SAY) {
            console.log(`${name}: killed at ${at} of ${span}${inside ? '' : ', at its end: again, earlier'}`);
          }
          endGamesOf(round.home);

          round = await startRound(base, operation, round.home);
          await recoversAndRedoes(operation, round, instance);
          await round.launcher.quit();
          await rm(round.home, { recursive: true, force: true });
          if (inside) break;
          if (attempt === triesOfARound) throw new Error(`Each of ${attempt} kills came after the end of ${name}`);
        }
      }
    },
  );
}

/**
 * A file system of its own, which the test can fill and empty, and the way to unmount it. Undefined where mounting is
 * not allowed: a developer who is not root mounts through sudo, and only where it asks for no password.
 */
function mountOwn(folder: string): (() => void) | undefined {
  const asRoot = process.getuid?.() === 0 ? [] : ['sudo', '--non-interactive'];
  const run = ([program, ...rest]: string[]) => execFileSync(program!, rest, { stdio: 'ignore' });
  const options = [`size=${1 << 30}`];
  if (asRoot.length) options.push(`uid=${process.getuid?.()}`, `gid=${process.getgid?.()}`);
  try {
    run([...asRoot, 'mount', '-t', 'tmpfs', '-o', options.join(','), 'tmpfs', folder]);
  } catch {
    return undefined;
  }
  return () => run([...asRoot, 'umount', '-l', folder]);
}

for (const [name, operation] of Object.entries(operations)) {
  test(`${name} on a full disk fails cleanly and succeeds once there is room`, async ({
    stoppedLauncher,
    services,
    modrinth,
    skip,
  }) => {
    const folder = stoppedLauncher.desktop.path('own');
    await mkdir(folder);
    const unmount = mountOwn(folder);
    if (!unmount) return skip('this machine allows no mount');
    try {
      const base = { launcher: stoppedLauncher, services, modrinth };
      const used = () => {
        const { blocks, bfree, bsize } = statfsSync(folder);
        return (blocks - bfree) * bsize;
      };
      let round = await startRound(base, operation, join(folder, 'calibration'));
      let instance = await operation.prepare(round);
      const before = used();
      await (
        await operation.begin(round, instance)
      )();
      const span = used() - before;
      await round.launcher.quit();
      await rm(round.home, { recursive: true });

      round = await startRound(base, operation, join(folder, 'full'));
      instance = await operation.prepare(round);
      const filler = join(folder, 'filler');
      const { bfree, bsize } = statfsSync(folder);
      execFileSync('fallocate', ['-l', String(bfree * bsize - Math.floor(span / 2)), filler]);
      const failure = await (await operation.begin(round, instance))().then(() => undefined, String);
      if (process.env.KVN_KILLS_SAY) console.log(`${name} on a full disk: ${failure}`);
      expect(failure).toMatch(/noSpace|space/i);
      expect(round.launcher.program.exitCode).toBeUndefined();
      await rm(filler);
      await round.launcher.quit();

      round = await startRound(base, operation, round.home);
      await recoversAndRedoes(operation, round, instance);
      await round.launcher.quit();
    } finally {
      await stoppedLauncher.kill().catch(() => {});
      unmount();
    }
  });
}
