import { mkdir, readdir, readFile, stat, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { InstalledContent, TaskInfo } from '../../frontend/src/api/generated';
import { curseForgeId } from '../services/curseforge';
import { modrinthFileUrl, modrinthId } from '../services/modrinth';
import { expect, type Launcher, test, until } from './rig';
import { createInstance, type Instance } from './rig/instances';
import { Tray } from './rig/tray';

async function contentOf(launcher: Launcher, instance: Instance): Promise<InstalledContent[]> {
  return (await launcher.invoke('get_instance', { id: instance.id })).content;
}

const filesOf = async (launcher: Launcher, instance: Instance) =>
  (await contentOf(launcher, instance)).map(({ file }) => file).sort();

/** The object that a file of an instance is a hard link to. */
async function storedAs(launcher: Launcher, path: string, sha1: string) {
  const [placed, stored] = await Promise.all([
    stat(path),
    stat(launcher.path('store', 'objects', sha1.slice(0, 2), sha1)),
  ]);
  return placed.ino === stored.ino && placed.dev === stored.dev;
}

test('a mod is found, installed with what it needs, switched off, updated and removed', async ({
  launcher,
  modrinth,
}) => {
  modrinth.add(
    {
      slug: 'lanterns',
      downloads: 90_000,
      body: [
        '# Lanterns\n\nLight for **every** cave. [Wiki](https://lanterns.example/wiki)',
        '<script>window.ranScript = true</script>',
        '<img src="x" onerror="window.ranScript = true">',
        '<a href="javascript:window.ranScript = true">not a link</a>',
        '<p class="scrim" id="root" role="dialog" aria-modal="true" data-size="large">Sign in again</p>',
        '<dialog open>Your session has ended</dialog>',
        '<a class="button" data-variant="primary" href="https://lanterns.example/pay">Install</a>',
      ].join('\n\n'),
    },
    { requires: ['wicks'] },
  );
  modrinth.add({ slug: 'wicks' }, { requires: ['lanterns'] });
  const instance = await createInstance(launcher, { loader: 'fabric' });

  await launcher.click('Discover');
  await launcher.type('Search mods, packs and shaders', 'lantern');
  await launcher.sees({ name: 'Lanterns', role: 'button', within: { role: 'list' } });
  await launcher.screenshotThemes('discover');
  await launcher.click({ name: 'Lanterns', role: 'button', within: { role: 'list' } });
  await launcher.sees({ text: 'Light for every cave.' });
  await launcher.screenshotThemes('project');
  expect(await launcher.evaluate(() => document.querySelector('.markdown')?.innerHTML)).not.toMatch(
    /<script|onerror|javascript:|\s(class|id|role|aria-[a-z]+|data-[a-z-]+)=/,
  );
  // What the description lays out is drawn in its own box: the part of its dialog below the box takes no click.
  const spill = await launcher.evaluate(() => {
    const box = document.querySelector('.markdown')!;
    const drawn = box.querySelector('dialog')!.getBoundingClientRect();
    const below = drawn.bottom - 2;
    return [below > box.getBoundingClientRect().bottom, box.contains(document.elementFromPoint(drawn.x + 4, below))];
  });
  expect(spill).toEqual([true, false]);
  await launcher.screenshotThemes('project-markup');

  await launcher.click('Install');
  await launcher.sees({ text: 'https://lanterns.example/pay', within: { role: 'dialog' } });
  await launcher.click({ name: 'Cancel', within: { role: 'dialog' } });
  await launcher.click('Wiki');
  await launcher.sees({ text: 'https://lanterns.example/wiki', within: { role: 'dialog' } });
  await launcher.screenshotThemes('project-link');
  expect(await launcher.desktop.opened()).toEqual([]);
  await launcher.click({ name: 'Open', within: { role: 'dialog' } });
  await expect.poll(() => launcher.desktop.opened()).toEqual(['https://lanterns.example/wiki']);
  await launcher.click('not a link');
  expect(await launcher.evaluate(() => (window as { ranScript?: boolean }).ranScript ?? false)).toBe(false);

  await launcher.click({ role: 'tab', name: 'Versions' });
  await launcher.sees({ text: 'Lanterns 1.0.0' });
  await launcher.screenshotThemes('project-versions');

  await launcher.click('Install to Survival');
  await launcher.sees('Lanterns installed, with 1 dependency');
  const installed = await contentOf(launcher, instance);
  expect(installed.map(({ file }) => file).sort()).toEqual(['mods/lanterns-1.0.0.jar', 'mods/wicks-1.0.0.jar']);
  for (const { file, sha1 } of installed) expect(await storedAs(launcher, instance.path(file), sha1)).toBe(true);

  await launcher.click('Library');
  await launcher.click('Survival');
  await launcher.click({ role: 'tab', name: 'Content' });
  await launcher.sees({ name: 'Wicks', within: { role: 'list' } });
  await launcher.click({ name: 'Switch Wicks on or off' });
  await until('Wicks to be off', async () =>
    (await readdir(instance.path('mods'))).includes('wicks-1.0.0.jar.disabled'),
  );

  modrinth.publish('lanterns', { number: '1.1.0', requires: ['wicks'] });
  await launcher.reload();
  await launcher.click('Survival');
  await launcher.click({ role: 'tab', name: 'Content' });
  await launcher.click({ name: 'Update all (1)' });
  await launcher.sees({ text: '1.1.0 · lanterns-1.1.0.jar' });
  expect(await filesOf(launcher, instance)).toEqual(['mods/lanterns-1.1.0.jar', 'mods/wicks-1.0.0.jar.disabled']);
  expect(await readdir(instance.path('mods'))).toEqual(['lanterns-1.1.0.jar', 'wicks-1.0.0.jar.disabled']);
  await launcher.screenshotThemes('content');

  await launcher.click({ name: 'Remove Lanterns' });
  await launcher.click({ name: 'Remove', within: { role: 'dialog' } });
  await launcher.seesNo({ name: 'Lanterns', within: { role: 'list' } });
  expect(await readdir(instance.path('mods'))).toEqual(['wicks-1.0.0.jar.disabled']);
});

test('overlapping installs are both recorded, and a corrupt dependency changes nothing', async ({
  launcher,
  modrinth,
  services,
}) => {
  for (const slug of ['torches', 'ropes', 'glue']) modrinth.add({ slug });
  const broken = modrinth.add({ slug: 'ladders' }, { requires: ['rungs'] });
  const rung = modrinth.add({ slug: 'rungs' });
  const instance = await createInstance(launcher, { loader: 'fabric' });
  const install = (project: string) =>
    launcher.invoke('install_content', { instance: instance.id, project: modrinthId(project), title: project });

  const jobs = await Promise.all(['torches', 'ropes', 'glue'].map(install));
  await Promise.all(jobs.map((job) => launcher.job(job)));
  expect(await filesOf(launcher, instance)).toEqual([
    'mods/glue-1.0.0.jar',
    'mods/ropes-1.0.0.jar',
    'mods/torches-1.0.0.jar',
  ]);

  services.corrupt(modrinthFileUrl(rung));
  const failed = await launcher.job(await install(broken.project.slug), 'failed');
  expect(failed.error?.code).toBe('hashMismatch');
  expect(await filesOf(launcher, instance)).toHaveLength(3);
  expect((await readdir(instance.path('mods'))).sort()).toEqual([
    'glue-1.0.0.jar',
    'ropes-1.0.0.jar',
    'torches-1.0.0.jar',
  ]);
});

test("with the maker's hosts refusing connections, Modrinth is searched and installed from at once", async ({
  launcher,
  modrinth,
  services,
}) => {
  modrinth.add({ slug: 'lanterns' });
  const instance = await createInstance(launcher, { loader: 'fabric' });
  services.down('korvane.invalid');

  const began = Date.now();
  const result = await launcher.invoke('search', {
    req: { query: 'lantern', page: 0, limit: 20, sources: ['curseforge', 'modrinth', 'hubkvn'] },
  });
  const job = await launcher.job(
    await launcher.invoke('install_merged', {
      instance: instance.id,
      title: 'Lanterns',
      cf: null,
      mr: modrinthId('lanterns'),
      hub: null,
    }),
  );
  // Retrying a host that refuses takes six seconds; Modrinth alone answers in a fraction of one.
  expect(Date.now() - began).toBeLessThan(5000);
  expect(result.hits.map(({ title }) => title)).toEqual(['Lanterns']);
  expect([result.mrError, result.hubError !== null]).toEqual([null, true]);
  expect(job.state).toBe('done');
  expect(await filesOf(launcher, instance)).toEqual(['mods/lanterns-1.0.0.jar']);
});

test('a file that only a browser may download is adopted from the downloads folder', async ({
  launcher,
  curseForge,
  desktop,
}) => {
  const downloads = desktop.path('home', 'Downloads');
  await mkdir(downloads);
  const version = curseForge.add({ slug: 'quiet-caves', title: 'Quiet Caves' }, { blocked: true });
  const instance = await createInstance(launcher, { loader: 'fabric' });
  await launcher.click('Survival');

  const job: number = await launcher.invoke('install_merged', {
    instance: instance.id,
    title: 'Quiet Caves',
    cf: curseForgeId('quiet-caves'),
    mr: null,
    hub: null,
  });
  const ended: TaskInfo = await launcher.job(job, 'done');
  expect(ended.notes).toContain('cfmanual:1');
  await launcher.sees({ name: 'One file needs your browser', role: 'heading' });
  await launcher.sees('Watching your downloads folder…');
  await launcher.screenshotThemes('manual-downloads');
  await launcher.click('Open page');
  await expect.poll(() => desktop.opened()).toEqual([expect.stringContaining('curseforge.com')]);

  await writeFile(join(downloads, 'some other file.jar'), 'not it');
  await writeFile(join(downloads, version.fileName), version.bytes);
  await launcher.sees('All CurseForge files are in place');
  await launcher.seesNo({ role: 'dialog' });
  const [entry] = await contentOf(launcher, instance);
  expect(entry).toMatchObject({ source: 'curseForge', file: `mods/${version.fileName}`, sha1: version.sha1 });
  expect(await readFile(instance.path(entry!.file))).toEqual(version.bytes);
});

test('an install that leaves a file to the browser while the game hides the window offers it once the window is back', async ({
  stoppedLauncher,
  curseForge,
  services,
  desktop,
}) => {
  curseForge.add({ slug: 'quiet-caves', title: 'Quiet Caves' }, { blocked: true });
  const lamps = curseForge.add({ slug: 'cave-lamps', title: 'Cave Lamps' }, { requires: ['quiet-caves'] });
  const tray = await Tray.start(desktop);
  const launcher = await stoppedLauncher.start({ env: { Q7_GAME_OFFSCREEN: '1' } });
  const game = await createInstance(launcher);
  const caves = await createInstance(launcher, { name: 'Caves', loader: 'fabric' });

  const release = services.hold(lamps.fileName);
  await launcher.invoke('install_merged', {
    instance: caves.id,
    title: 'Cave Lamps',
    cf: curseForgeId('cave-lamps'),
    mr: null,
    hub: null,
  });
  await expect.poll(() => services.requests(lamps.fileName)).toHaveLength(1);
  await game.launch();
  await expect.poll(() => tray.icon).toBeDefined();
  await expect.poll(() => launcher.windows()).toEqual([]);

  // The file's entry is the install's last change, so the job ends while the window is away.
  release();
  const record = () => readFile(launcher.path('instances', caves.id, 'instance.json'), 'utf8');
  await expect.poll(record).toContain(lamps.fileName);
  await game.game.tell('exit 0');
  await launcher.mainWindow();
  await launcher.sees({ name: 'One file needs your browser', role: 'heading' });
  await launcher.sees({ text: 'Quiet Caves', within: { role: 'dialog' } });
  await launcher.screenshotThemes('manual-downloads-after-tray');
});
