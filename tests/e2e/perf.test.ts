import { mkdir, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Modrinth } from '../services/modrinth';
import { modrinthFileUrl, modrinthId } from '../services/modrinth';
import { latestRelease } from '../services/mojang';
import type { Version } from '../services/projects';
import { modJar } from '../game/game';
import { expect, type Launcher, test, until } from './rig';
import { createInstance, type Instance } from './rig/instances';

type Slug = 'sodium' | 'lithium' | 'iris' | 'glow';
const playBar = { css: 'footer.play-bar' };
const playersOptions = 'lang:en_us\nrenderDistance:12\n';

const presetMod = (slug: string, levels: string[]) => ({
  slug,
  projectId: modrinthId(slug),
  versionId: '',
  versionNumber: '',
  file: '',
  url: '',
  sha1: '',
  size: 0,
  levels,
});

/** A catalog newer than the built-in one, whose mods the stand-in Modrinth serves. */
async function placeCatalog(launcher: Launcher, modrinth: Modrinth): Promise<Record<Slug, Version>> {
  const every = ['low', 'balanced', 'quality'];
  const versions = {
    sodium: modrinth.add({ slug: 'sodium' }),
    lithium: modrinth.add({ slug: 'lithium' }),
    iris: modrinth.add({ slug: 'iris' }, { requires: ['sodium'] }),
    glow: modrinth.add({ slug: 'glow', kind: 'shader' }, { loaders: ['iris'] }),
  };
  const table = (low: string, quality: string) => ({
    low: { particles: '2', renderDistance: low, simulationDistance: '5' },
    balanced: { particles: '1', renderDistance: '10', simulationDistance: '8' },
    quality: { particles: '0', renderDistance: quality, simulationDistance: '12' },
  });
  const catalog = {
    version: 9_000_000_000,
    generated: '2026-12-01T00:00:00Z',
    source: 'modrinth',
    managedOptionKeys: ['particles', 'renderDistance', 'simulationDistance'],
    presets: [
      {
        mc: latestRelease,
        loader: 'fabric',
        mods: [presetMod('sodium', every), presetMod('lithium', every), presetMod('iris', ['quality'])],
        shader: presetMod('glow', ['quality']),
      },
    ],
    options: { [latestRelease]: table('6', '16') },
  };
  await mkdir(launcher.path('meta', 'perf'), { recursive: true });
  await writeFile(launcher.path('meta', 'perf', 'perf.json'), JSON.stringify(catalog));
  return versions;
}

/** A Fabric instance with the player's own sodium, not from Modrinth, and the player's options. */
async function playersInstance(launcher: Launcher): Promise<Instance> {
  const instance = await createInstance(launcher, { loader: 'fabric' });
  await mkdir(instance.path('mods'), { recursive: true });
  await writeFile(instance.path('mods', 'my-sodium.jar'), modJar({ id: 'sodium' }));
  await writeFile(instance.path('options.txt'), playersOptions);
  return instance;
}

async function setLevel(
  launcher: Launcher,
  instance: Instance,
  level: string | null,
  state: 'done' | 'failed' = 'done',
) {
  return launcher.job(await launcher.invoke('set_perf_level', { id: instance.id, level }), state);
}

const filesIn = async (instance: Instance, folder: string) => (await readdir(instance.path(folder))).sort();
const optionsOf = (instance: Instance) => readFile(instance.path('options.txt'), 'utf8');

async function expectPlayersOwn(launcher: Launcher, instance: Instance) {
  expect(await optionsOf(instance)).toBe(playersOptions);
  expect(await filesIn(instance, 'mods')).toEqual(['my-sodium.jar']);
  expect(await filesIn(instance, 'shaderpacks')).toEqual([]);
  const { content, perf } = await launcher.invoke('get_instance', { id: instance.id });
  expect(content).toEqual([]);
  expect(perf).toEqual({ level: null, savedOptions: {}, suggested: true });
}

test("levels come and go, and leave the player's own mod and options as they were", async ({ launcher, modrinth }) => {
  const versions = await placeCatalog(launcher, modrinth);
  const instance = await playersInstance(launcher);

  const unknown = await launcher.rejection('set_perf_level', { id: instance.id, level: 'Quality' });
  expect(unknown).toMatchObject({ message: 'unknown performance level', context: { level: 'Quality' } });
  expect(await launcher.rejection('perf_info', { id: '../outside' })).toMatchObject({ code: 'unsafePath' });

  const low = await setLevel(launcher, instance, 'low');
  expect(low.notes).toEqual(['perf:low', 'installed:1', 'removed:0', 'options:3', 'kept:sodium']);
  expect(await optionsOf(instance)).toBe('lang:en_us\nrenderDistance:6\nparticles:2\nsimulationDistance:5\n');
  const info = await launcher.invoke('perf_info', { id: instance.id });
  expect(info).toMatchObject({ level: 'low', modsSupported: true, presetVersion: 9_000_000_000 });
  expect(info.levels.quality?.mods).toEqual(['sodium', 'lithium', 'iris', 'glow']);

  const quality = await setLevel(launcher, instance, 'quality');
  expect(quality.notes).toEqual(['perf:quality', 'installed:2', 'removed:0', 'options:3', 'kept:sodium']);
  expect(await filesIn(instance, 'mods')).toEqual(
    ['my-sodium.jar', versions.lithium.fileName, versions.iris.fileName].sort(),
  );
  expect(await filesIn(instance, 'shaderpacks')).toEqual([versions.glow.fileName]);
  const { content } = await launcher.invoke('get_instance', { id: instance.id });
  expect(content.map(({ managed }) => managed)).toEqual(['perf', 'perf', 'perf']);

  const off = await setLevel(launcher, instance, null);
  expect(off.notes).toEqual(['perf:off', 'installed:0', 'removed:3', 'options:3']);
  await expectPlayersOwn(launcher, instance);

  const vanilla = await createInstance(launcher, { name: 'Plain' });
  const plain = await launcher.invoke('perf_info', { id: vanilla.id });
  expect(plain).toMatchObject({ level: null, modsSupported: false, levels: { low: { mods: [] } } });
  expect(plain.levels.low?.options).toMatchObject({ renderDistance: '6' });
  expect((await setLevel(launcher, vanilla, 'low')).notes).toEqual([
    'perf:low',
    'installed:0',
    'removed:0',
    'options:3',
    'optionsOnly',
  ]);
});

test('a level that fails half way still goes off whole', async ({ launcher, modrinth, services }) => {
  const versions = await placeCatalog(launcher, modrinth);
  const instance = await playersInstance(launcher);

  // The options cannot be written: what came before must still be known, for "off" to take it back.
  await mkdir(join(instance.path('options.txt.q7tmp'), 'in the way'), { recursive: true });
  const failed = await setLevel(launcher, instance, 'low', 'failed');
  await rm(instance.path('options.txt.q7tmp'), { recursive: true });
  expect(failed.error?.context.path).toBe(instance.path('options.txt'));
  const record = await launcher.invoke('get_instance', { id: instance.id });
  expect(record.content.map(({ file, managed }) => [file, managed])).toEqual([
    [`mods/${versions.lithium.fileName}`, 'perf'],
  ]);
  expect(record.perf?.savedOptions).toEqual({ particles: null, renderDistance: '12', simulationDistance: null });

  const mend = services.down(modrinthFileUrl(versions.iris));
  const quality = await setLevel(launcher, instance, 'quality');
  mend();
  expect(quality.notes).toContain('installed:1');
  expect(quality.notes.some((note) => /^warn:installFailed\?mod=iris&reason=.+/.test(note))).toBe(true);
  await launcher.sees({ text: /iris couldn't be installed: .+/ });
  await launcher.screenshotThemes('perf-install-failed');
  expect(await filesIn(instance, 'shaderpacks')).toEqual([versions.glow.fileName]);

  await setLevel(launcher, instance, null);
  await expectPlayersOwn(launcher, instance);
});

test('on a weak machine Play offers the low level once, applies it and starts the game', async ({
  stoppedLauncher,
  modrinth,
}) => {
  const launcher = await stoppedLauncher.start({ env: { Q7_TEST_PERF_TIER: 'low' } });
  const versions = await placeCatalog(launcher, modrinth);
  const other = await createInstance(launcher, { name: 'Creative' });
  expect(await launcher.invoke('perf_suggest', { id: other.id })).toMatchObject({ suggest: true, tier: 'low' });
  await launcher.invoke('perf_dismiss', { id: other.id });
  expect(await launcher.invoke('perf_suggest', { id: other.id })).toMatchObject({ suggest: false });

  const instance = await createInstance(launcher, { loader: 'fabric' });
  const launches = async () => (await launcher.invoke('list_tasks')).filter(({ kind }) => kind === 'launch');

  await instance.game.onStart('exit 0');
  await launcher.click({ name: 'PLAY', within: playBar });
  await launcher.sees('Make the game run faster?');
  await launcher.screenshotThemes('perf-offer');
  await launcher.click('Use the low level');
  await until('the game to have run', async () => (await launches())[0]?.state === 'exited');
  expect(await filesIn(instance, 'mods')).toEqual([versions.lithium.fileName, versions.sodium.fileName].sort());
  expect(await optionsOf(instance)).toContain('renderDistance:6\n');

  await instance.game.onStart('exit 0');
  await launcher.click({ name: 'PLAY', within: playBar });
  await until('the second game to have run', async () => (await launches()).every(({ state }) => state === 'exited'));
  expect(await launches()).toHaveLength(2);
  await launcher.seesNo('Make the game run faster?');
});

test("the instance's settings choose a level and tell what it brings", async ({ launcher, modrinth }) => {
  const versions = await placeCatalog(launcher, modrinth);
  const instance = await playersInstance(launcher);
  const panel = { css: 'section.panel', name: 'Performance' };

  await launcher.click({ name: 'Survival', within: { css: 'article' } });
  await launcher.click({ role: 'tab', name: 'Settings' });
  await launcher.sees({ text: 'Off · current', within: panel });
  await launcher.click({ name: 'Quality', within: panel });
  await launcher.sees({ text: 'Adds: sodium, lithium, iris, glow', within: panel });
  await launcher.evaluate(() =>
    [...document.querySelectorAll('section.panel')]
      .find((section) => section.querySelector('h2')?.textContent === 'Performance')
      ?.scrollIntoView({ block: 'start' }),
  );
  await launcher.screenshotThemes('perf-settings');
  await launcher.click({ name: 'Apply', within: panel });
  await launcher.sees({ text: 'Performance level: Quality', role: 'status' });
  await launcher.sees({ text: 'Quality · current', within: panel });
  expect(await filesIn(instance, 'shaderpacks')).toEqual([versions.glow.fileName]);
});

/** The built-in presets' projects by their Modrinth ids, and the files pinned for Fabric 1.20.1. */
const builtInProjects: Record<string, { id: string; pinned?: string }> = {
  sodium: { id: 'AANobbMI', pinned: 'ryOMVRuG' },
  lithium: { id: 'gvQqBUqZ', pinned: 'iEcXOkz4' },
  'ferrite-core': { id: 'uXXizFIs', pinned: 'unerR5MN' },
  immediatelyfast: { id: '5ZwdcRci', pinned: 'iwYUrQJO' },
  entityculling: { id: 'NNAgCjsB', pinned: 'rYDYcz8z' },
  modernfix: { id: 'nmDcB62a', pinned: 'rPmgLeZC' },
  'fabric-api': { id: 'P7dR8mSH', pinned: 'rvI2dfzR' },
  iris: { id: 'YL57xq9U' },
  'complementary-reimagined': { id: 'HVnmMxH1', pinned: 'RKfUB9VC' },
  mixinbooter: { id: 'G1ckZuWK' },
  inputmethodblocker: { id: 'WnIsJ8LS' },
  'fps-reducer': { id: 'iZ10HXDj' },
  foamfix: { id: 'jupr7Bf5' },
  purescale: { id: 'OKV8azEt' },
  phosphorlegacyforge: { id: 'oCBQFmrZ' },
  vanillaicecreamfix: { id: '5HUqEye3' },
};

test('the built-in presets show and install for Fabric, Forge and NeoForge', async ({ launcher, modrinth }) => {
  const cases = [
    { name: 'Fabric', mc: '1.20.1', loader: 'fabric', level: 'Low', mods: 7 },
    { name: 'Forge', mc: '1.12.2', loader: 'forge', level: 'Balanced', mods: 8 },
    { name: 'NeoForge', mc: latestRelease, loader: 'neoforge', level: 'Quality', mods: 8 },
  ] as const;
  const published = new Set<string>();
  const panel = { css: 'section.panel', name: 'Performance' };
  for (const { name, mc, loader, level, mods } of cases) {
    const instance = await createInstance(launcher, { name, mc, loader });
    const { levels } = await launcher.invoke('perf_info', { id: instance.id });
    const wanted = levels[level.toLowerCase()]!.mods;
    expect(wanted).toHaveLength(mods);
    const files = wanted.map((slug) => {
      const { id, pinned } = builtInProjects[slug]!;
      const shader = slug === 'complementary-reimagined';
      const version = {
        mc: [mc],
        loaders: shader ? [] : [loader],
        ...(loader === 'fabric' && pinned ? { id: pinned } : {}),
        ...(shader ? { id: pinned } : {}),
      };
      const file = published.has(slug)
        ? modrinth.publish(slug, version)
        : modrinth.add({ slug, id, kind: shader ? 'shader' : 'mod' }, version);
      published.add(slug);
      return file.fileName;
    });

    await launcher.click({ name, within: { css: 'article' } });
    await launcher.click({ role: 'tab', name: 'Settings' });
    await launcher.click({ name: level, within: panel });
    await launcher.sees({ text: `Adds: ${wanted.join(', ')}`, within: panel });
    await launcher.evaluate(() =>
      [...document.querySelectorAll('section.panel')]
        .find((section) => section.querySelector('h2')?.textContent === 'Performance')
        ?.scrollIntoView({ block: 'start' }),
    );
    await launcher.screenshotThemes(`perf-presets-${loader}`);
    await launcher.click({ name: 'Apply', within: panel });
    await launcher.sees({ text: `Performance level: ${level}`, role: 'status' });

    const { content } = await launcher.invoke('get_instance', { id: instance.id });
    const installed = content.map(({ file }) => file.split('/').pop());
    expect(installed.sort()).toEqual(files.sort());
    expect(content.every(({ managed }) => managed === 'perf')).toBe(true);
  }
});
