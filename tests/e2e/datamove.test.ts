import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, readdir, readFile, readlink, stat, writeFile } from 'node:fs/promises';
import { join, relative } from 'node:path';
import { modrinthId } from '../services/modrinth';
import { Updates } from '../services/updates';
import { buildDir, digest, expect, type Launcher, test, until } from './rig';
import { createInstance, Instance } from './rig/instances';
import { mountTmpfs } from './rig/mounts';

/** Waits for the launcher to restart itself after a move, and takes control of the new one. */
async function restarted(launcher: Launcher): Promise<void> {
  await launcher.program.ended();
  await launcher.attach();
}

/** Ends the launcher that restarted itself, which the rig did not start, and starts one anew. */
async function startAgain(launcher: Launcher, options: Parameters<Launcher['start']>[0]): Promise<void> {
  for (const { pid, name } of launcher.desktop.processes()) {
    if (name.startsWith('korvane')) process.kill(pid, 'SIGTERM');
  }
  await until(
    'the launcher to end',
    () => !launcher.desktop.processes().some(({ name }) => name.startsWith('korvane')),
  );
  await launcher.start(options);
}

/** Changes a setting between the move's end and the restart, and gives the check that the change was refused or
 * else reached the new folder: the old one has been emptied. */
async function changeBeforeRestart(launcher: Launcher): Promise<() => Promise<void>> {
  const memory = 3072;
  const answer = await launcher.call('set_settings', { patch: { defaultMemoryMb: memory } }).catch((error: unknown) => {
    if (launcher.program.exitCode === undefined) throw error;
  });
  return async () => {
    if (answer?.status === 200) expect((await launcher.invoke('get_settings')).defaultMemoryMb).toBe(memory);
    else if (answer) expect(answer.body).toMatchObject({ context: { reason: 'dataMoving' } });
  };
}

async function moveTo(launcher: Launcher, folder: string) {
  expect(await launcher.invoke('pick_data_dir')).toBe(folder);
  const job = await launcher.invoke('move_data_dir', { folder });
  const done = await launcher.job(job);
  const changed = await changeBeforeRestart(launcher);
  await restarted(launcher);
  await changed();
  return done.notes;
}

/** What a moved data folder must still be: the mod a link into its store, the shared folder reachable, the game
 * playable without a download. */
async function expectWhole(launcher: Launcher, home: string, id: string, mod: { file: string; sha1: string }) {
  expect((await launcher.invoke('app_info')).dataDir).toBe(home);
  const game = join(home, 'instances', id, 'minecraft');
  const [placed, stored] = await Promise.all([
    stat(join(game, mod.file)),
    stat(join(home, 'store', 'objects', mod.sha1.slice(0, 2), mod.sha1)),
  ]);
  expect([placed.dev, placed.ino]).toEqual([stored.dev, stored.ino]);
  expect(await readlink(join(game, 'resourcepacks'))).toBe('../../../common/resourcepacks');
  expect(await readFile(join(game, 'resourcepacks', 'mine.zip'), 'utf8')).toBe('my pack');
}

test('the data folder moves within one file system and across two, and back, losing nothing', async ({
  stoppedLauncher,
  desktop,
  services,
  modrinth,
  skip,
}) => {
  const xdg = desktop.path('home', '.local', 'share');
  const home = join(xdg, 'KVNLauncher');
  const beside = desktop.path('home', 'Games', 'Korvane');
  const other = desktop.path('other-disk');
  const env = { Q7_HOME: undefined, XDG_DATA_HOME: xdg };
  const start = (pick: string) => ({ env: { ...env, Q7_TEST_PICK_FOLDER: pick } });

  const launcher = await stoppedLauncher.start(start(beside));
  modrinth.add({ slug: 'lanterns' });
  const created = await createInstance(launcher, { loader: 'fabric' });
  const { id } = created;
  await launcher.job(await launcher.invoke('install_instance', { id }));
  await launcher.job(
    await launcher.invoke('install_content', { instance: id, project: modrinthId('lanterns'), title: 'Lanterns' }),
  );
  const [mod] = (await launcher.invoke('get_instance', { id })).content;
  if (!mod) throw new Error('the mod was not recorded');
  await launcher.invoke('set_shared', { id, kind: 'resourcepacks', on: true });
  await writeFile(join(home, 'common', 'resourcepacks', 'mine.zip'), 'my pack');
  // The first launch brings Java; after that nothing is downloaded again.
  await launcher.job(await new Instance(launcher, id, home).launch('exit 0'), 'exited');

  await launcher.click({ name: 'Settings', within: { role: 'navigation' } });
  await launcher.click('Change');
  await launcher.sees('Move your data?');
  await launcher.screenshotThemes('move-data');
  await launcher.screenshotThemes('move-data-wide', 1280, 800);
  // A small folder moves faster than a look at the window could see it moving.
  await launcher.click('Move and restart');
  await restarted(launcher);
  expect(existsSync(join(home, 'instances'))).toBe(false);
  expect(await readFile(join(home, 'data-location.txt'), 'utf8')).toBe(beside);
  await expectWhole(launcher, beside, id, mod);
  services.forgetRequests();
  await launcher.job(await new Instance(launcher, id, beside).launch('exit 0'), 'exited');
  expect(services.requests()).toEqual([]);

  await mkdir(other);
  const unmount = mountTmpfs(other);
  if (unmount) {
    try {
      await startAgain(launcher, start(join(other, 'data')));
      expect(await moveTo(launcher, join(other, 'data'))).toEqual([
        'method:copy',
        expect.stringMatching(/^files:[1-9]/),
        'relinked:1',
      ]);
      expect(existsSync(join(beside, 'instances'))).toBe(false);
      await expectWhole(launcher, join(other, 'data'), id, mod);

      await startAgain(launcher, start(home));
      expect((await moveTo(launcher, home))[0]).toBe('method:copy');
    } finally {
      unmount();
    }
  } else {
    await startAgain(launcher, start(home));
    expect((await moveTo(launcher, home))[0]).toBe('method:rename');
  }
  expect(existsSync(join(home, 'data-location.txt'))).toBe(false);
  await expectWhole(launcher, home, id, mod);
  services.forgetRequests();
  await launcher.job(await new Instance(launcher, id, home).launch('exit 0'), 'exited');
  expect(services.requests()).toEqual([]);
  if (!unmount) skip('no tmpfs can be mounted on this machine: the copy across file systems was not tried');
});

/** Makes `path` take no change, root's included: immutable where its file system allows that, else mounted
 * read-only over itself. Gives the way back, or nothing where neither works. */
function refuseChanges(path: string): (() => void) | undefined {
  const tries: [string[], string[]][] = [
    [
      ['chattr', '+i', path],
      ['chattr', '-i', path],
    ],
    [
      ['mount', '--bind', '-o', 'ro', path, path],
      ['umount', path],
    ],
  ];
  for (const [[command, ...args], [undo, ...undoArgs]] of tries) {
    try {
      execFileSync(command!, args, { stdio: 'ignore' });
      return () => execFileSync(undo!, undoArgs);
    } catch {
      // Not on this machine: the next way.
    }
  }
  return undefined;
}

test('a default folder or a pointer that takes no change fails the move, and the next start finds the data where it was', async ({
  stoppedLauncher,
  desktop,
  skip,
}) => {
  const xdg = desktop.path('home', '.local', 'share');
  const home = join(xdg, 'KVNLauncher');
  const beside = desktop.path('home', 'Games', 'Korvane');
  const other = desktop.path('home', 'Games', 'Elsewhere');
  const env = { Q7_HOME: undefined, XDG_DATA_HOME: xdg };

  const launcher = await stoppedLauncher.start({ env: { ...env, Q7_TEST_PICK_FOLDER: beside } });
  const { id } = await createInstance(launcher);
  await moveTo(launcher, beside);
  await startAgain(launcher, { env: { ...env, Q7_TEST_PICK_FOLDER: other } });

  // A folder that takes no new file refuses the move before anything moves; a pointer that cannot be replaced, in a
  // folder that can still be written, is found out once the data has been renamed, which then goes back.
  for (const unchangeable of [home, join(home, 'data-location.txt')]) {
    const allow = refuseChanges(unchangeable);
    if (!allow) return skip('nothing can be made to refuse changes on this machine');
    try {
      expect(await launcher.invoke('pick_data_dir')).toBe(other);
      await launcher.job(await launcher.invoke('move_data_dir', { folder: other }), 'failed');
    } finally {
      allow();
    }
    expect(existsSync(join(beside, 'instances', id, 'instance.json')), unchangeable).toBe(true);
    expect(existsSync(join(other, 'instances')), unchangeable).toBe(false);
    // The pointer's scratch goes with the failed move, and nothing that the page fetched meanwhile lands here.
    expect(await readdir(home), unchangeable).toEqual(['data-location.txt']);
    expect(await readFile(join(home, 'data-location.txt'), 'utf8')).toBe(beside);
  }
  await startAgain(launcher, { env });
  expect((await launcher.invoke('app_info')).dataDir).toBe(beside);
  expect((await launcher.invoke('list_instances')).map((instance) => instance.id)).toEqual([id]);
});

/** Every file below `folder`, by its path there, with its digest. */
async function filesOf(folder: string): Promise<Record<string, string>> {
  const files: Record<string, string> = {};
  for (const entry of await readdir(folder, { recursive: true, withFileTypes: true })) {
    if (!entry.isFile()) continue;
    const path = join(entry.parentPath, entry.name);
    files[relative(folder, path)] = digest('sha1', await readFile(path));
  }
  return files;
}

/** Mounts a file system of its own whose writes can be held up; nothing where this machine does not let us. */
function mountFreezable(at: string, image: string) {
  try {
    execFileSync('truncate', ['-s', '128M', image]);
    execFileSync('mkfs.ext4', ['-q', '-F', image], { stdio: 'ignore' });
    execFileSync('mount', ['-o', 'loop', image, at], { stdio: 'ignore' });
  } catch {
    return undefined;
  }
  let frozen = false;
  const thaw = () => {
    if (frozen) execFileSync('fsfreeze', ['--unfreeze', at]);
    frozen = false;
  };
  return {
    /** Until `thaw`, every write there waits. */
    freeze: () => {
      execFileSync('fsfreeze', ['--freeze', at]);
      frozen = true;
    },
    thaw,
    unmount: () => {
      thaw();
      execFileSync('umount', ['-l', at]);
    },
  };
}

test('while the data moves, Play, an install, a backup and an update are refused, and a world saved just before arrives whole', async ({
  stoppedLauncher,
  desktop,
  services,
  modrinth,
  skip,
}) => {
  const xdg = desktop.path('home', '.local', 'share');
  const home = join(xdg, 'KVNLauncher');
  const other = desktop.path('other-disk');
  await mkdir(other);
  const disk = mountFreezable(other, desktop.path('other-disk.img'));
  if (!disk) return skip('no file system can be mounted to hold the move up on this machine');
  const target = join(other, 'data');
  try {
    const launcher = await stoppedLauncher.start({
      env: { Q7_HOME: undefined, XDG_DATA_HOME: xdg, Q7_TEST_PICK_FOLDER: target },
    });
    modrinth.add({ slug: 'lanterns' });
    const instance = await createInstance(launcher, { loader: 'fabric' });
    const game = ['instances', instance.id, 'minecraft'];
    const newWorld = [join(home, ...game), '1.x', '3465', '42', 'Island'];
    const world = execFileSync(join(buildDir, 'test-new-world'), newWorld, { encoding: 'utf8' }).trim();
    await mkdir(join(home, ...game, 'saves', world, 'region'), { recursive: true });
    await writeFile(join(home, ...game, 'saves', world, 'region', 'r.0.0.mca'), Buffer.alloc(1 << 20, 7));
    const saved = await filesOf(join(home, ...game, 'saves', world));

    await launcher.click({ name: 'Settings', within: { role: 'navigation' } });
    await launcher.click('Change');
    // The move waits at its first write into the new folder until the disk thaws.
    disk.freeze();
    await launcher.click('Move and restart');
    await launcher.sees('Moving your data…');
    await launcher.screenshotThemes('data-moving');
    const refusal = 'Your data folder is being moved. Try again once the launcher has restarted.';
    const refusals = () => launcher.texts({ css: '.toast', text: refusal });

    await launcher.click({ role: 'button', name: 'PLAY' });
    await expect.poll(refusals).toHaveLength(1);

    await launcher.click('Discover');
    await launcher.type('Search mods, packs and shaders', 'lantern');
    await launcher.click({ name: 'Lanterns', role: 'button', within: { role: 'list' } });
    await launcher.click({ role: 'tab', name: 'Versions' });
    await launcher.click('Install to Survival');
    await expect.poll(refusals).toHaveLength(2);

    await launcher.click('Library');
    await launcher.click('Survival');
    await launcher.click({ role: 'tab', name: 'Worlds' });
    await launcher.click('Back up');
    await launcher.sees(refusal);

    // A change of the settings would stay behind in the old folder: refused, and the theme shown is the saved one.
    const theme = () => launcher.evaluate(() => document.documentElement.dataset.theme);
    const shownTheme = await theme();
    const refusedBefore = (await refusals()).length;
    await launcher.click({ role: 'button', name: 'Switch between dark and light' });
    await expect.poll(refusals).toHaveLength(refusedBefore + 1);
    expect(await theme()).toBe(shownTheme);
    await launcher.screenshot('data-moving-refused');
    // The update that the player chose stays offered: a refusal is no reason to check again.
    new Updates(services).publish('beta', { version: '9.0.0', package: Buffer.from('package'), signature: 'signed' });
    expect((await launcher.invoke('check_app_update')).state).toBe('available');
    for (const attempt of ['first', 'second']) {
      const refused = await launcher.rejection('install_app_update');
      expect(refused.context.reason, attempt).toBe('dataMoving');
    }
    const tasks = await launcher.invoke('list_tasks');
    expect(tasks.map(({ kind, state }) => [kind, state])).toEqual([['move', 'running']]);

    disk.thaw();
    await restarted(launcher);
    expect((await launcher.invoke('app_info')).dataDir).toBe(target);
    expect((await launcher.invoke('get_settings')).theme).toBe(shownTheme);
    expect(await filesOf(join(target, ...game, 'saves', world))).toEqual(saved);
    expect(existsSync(join(home, 'instances'))).toBe(false);
  } finally {
    disk.unmount();
  }
});
