import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, readFile, readlink, stat, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { modrinthId } from '../services/modrinth';
import { expect, type Launcher, test, until } from './rig';
import { createInstance, Instance } from './rig/instances';

/** Mounts a small file system of its own, or gives nothing where this machine does not let us. */
function mountTmpfs(at: string): (() => void) | undefined {
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=256m', 'tmpfs', at], { stdio: 'ignore' });
    return () => execFileSync('umount', ['-l', at]);
  } catch {
    return undefined;
  }
}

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

async function moveTo(launcher: Launcher, folder: string) {
  expect(await launcher.invoke('pick_data_dir')).toBe(folder);
  const job = await launcher.invoke('move_data_dir');
  const done = await launcher.job(job);
  await restarted(launcher);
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
    console.warn('no tmpfs could be mounted: moving back within one file system only');
    await startAgain(launcher, start(home));
    expect((await moveTo(launcher, home))[0]).toBe('method:rename');
  }
  expect(existsSync(join(home, 'data-location.txt'))).toBe(false);
  await expectWhole(launcher, home, id, mod);
  services.forgetRequests();
  await launcher.job(await new Instance(launcher, id, home).launch('exit 0'), 'exited');
  expect(services.requests()).toEqual([]);
});
