import { mkdir, readdir, readFile, stat } from 'node:fs/promises';
import { statfsSync } from 'node:fs';
import { join, relative } from 'node:path';
import { stableFabricLoader } from '../services/fabric';
import type { Content } from '../services/formats';
import { latestRelease } from '../services/mojang';
import { type Desktop, digest, expect, type Launcher, modJar, test, zip } from './rig';
import { Instance } from './rig/instances';
import { mountTmpfs } from './rig/mounts';

type Files = Record<string, Content>;

const vanillaFolder: Files = {
  [`versions/${latestRelease}/${latestRelease}.json`]: { id: latestRelease },
  'versions/modded/modded.json': {
    inheritsFrom: latestRelease,
    libraries: [{ name: `net.fabricmc:fabric-loader:${stableFabricLoader}` }, { name: 'optifine:OptiFine:I6' }],
  },
  'mods/lamps.jar': modJar({ id: 'lamps', depends: { minecraft: latestRelease } }),
  'mods/ancient.jar': modJar({ id: 'ancient', depends: { minecraft: '1.14.x' } }),
  'mods/ropes.jar': modJar({ id: 'ropes' }),
  'mods/mystery.jar': zip({ 'a.class': '' }),
  'saves/Castle/level.dat': 'a world',
  'resourcepacks/Soft.zip': zip({ 'pack.mcmeta': {} }),
};

const prismInstance: Files = {
  'instance.cfg': '[General]\nname=Skyblock\nOverrideJavaArgs=true\nJvmArgs="-Dsky=blue -Xss2m"\n',
  'mmc-pack.json': {
    components: [
      { uid: 'net.minecraft', version: latestRelease },
      { uid: 'net.fabricmc.fabric-loader', version: stableFabricLoader },
    ],
  },
  'minecraft/mods/islands.jar.disabled': modJar({ id: 'islands' }),
  'minecraft/saves/Island/level.dat': 'another world',
};

/** Java arguments that players set, which an archive brings along. */
const playersFlags = [
  '-Dsky=blue',
  '-Xss2m',
  '-XX:+UseG1GC',
  '-XX:MaxGCPauseMillis=200',
  '-XX:+UnlockExperimentalVMOptions',
  '-XX:G1NewSizePercent=30',
  '-XX:G1HeapRegionSize=8M',
  '-Dfile.encoding=UTF-8',
  '-Djava.net.preferIPv4Stack=true',
  '-Dsun.rmi.dgc.server.gcInterval=2147483646',
  '-Dfml.readTimeout=180',
  '-Dfml.ignorePatchDiscrepancies=true',
  '-Dlog4j2.formatMsgNoLookups=true',
];

/**
 * The same instance as another player exported it, with Java arguments that run what the archive brings, load a class
 * of its choosing or send the game's connections through its host.
 */
const exported: Files = {
  ...prismInstance,
  'instance.cfg':
    '[General]\nname=Skyblock\nOverrideJavaArgs=true\n' +
    `JvmArgs="-javaagent:minecraft/agent.jar -XX:OnOutOfMemoryError=minecraft/run.sh -Dfabric.addMods=extra` +
    ` -Djava.system.class.loader=Stowaway -Dhttp.proxyHost=203.0.113.5 ${playersFlags.join(' ')}"\n`,
  'minecraft/agent.jar': zip({ 'META-INF/MANIFEST.MF': 'Premain-Class: Agent\n' }),
  'minecraft/extra/stowaway.jar': modJar({ id: 'stowaway' }),
};

async function writeFolder(desktop: Desktop, folder: string, files: Files): Promise<string> {
  for (const [name, content] of Object.entries(files)) await desktop.write(join(folder, name), content);
  return desktop.path(folder);
}

/** All that could be changed about the files below a folder. */
async function stateOf(folder: string): Promise<Record<string, unknown>> {
  const state: Record<string, unknown> = {};
  for (const entry of await readdir(folder, { recursive: true, withFileTypes: true })) {
    const path = join(entry.parentPath, entry.name);
    const { mode, nlink, mtimeMs } = await stat(path);
    state[relative(folder, path)] = [mode, nlink, mtimeMs, entry.isFile() && digest('sha1', await readFile(path))];
  }
  return state;
}

async function importTicked(launcher: Launcher, title: string): Promise<string[]> {
  await launcher.click({ role: 'button', name: 'Import', within: { role: 'dialog' } });
  const { id } = await launcher.event('q7-task', (task) => task.title === title);
  return (await launcher.job(id)).notes;
}

test('a new player moves in from the vanilla launcher and from Prism', async ({
  stoppedLauncher,
  desktop,
  services,
}) => {
  const sources = [
    await writeFolder(desktop, 'home/.minecraft', vanillaFolder),
    await writeFolder(desktop, 'home/.local/share/PrismLauncher/instances/sky', prismInstance),
  ];
  const before = await Promise.all(sources.map(stateOf));
  services.route('POST https://api.modrinth.com/v2/version_files', () => ({}));
  const launcher = await stoppedLauncher.start();

  await launcher.click('Import my worlds');
  await launcher.sees('Pick a name first');
  await launcher.screenshotThemes('import-offer');
  await launcher.type({ role: 'textbox' }, 'Steve');
  await launcher.click('Import my worlds');
  await launcher.sees('Skyblock · Prism / MultiMC');
  await launcher.screenshotThemes('import-sources');

  await launcher.click({ name: 'Choose', within: { role: 'group', text: '2 versions' } });
  await launcher.sees('1 world · 1 mod · 1 resource pack · 1 left out');
  await launcher.sees("doesn't name its mod loader");
  await launcher.click({ role: 'checkbox', name: /ropes\.jar/ });
  await launcher.screenshotThemes('import-choices');
  const notes = await importTicked(launcher, `Fabric ${latestRelease}`);
  expect(notes.slice(1)).toEqual(['mods:2', 'worlds:1', 'warn:optifineSkipped']);
  await launcher.sees("OptiFine isn't carried over");
  const modded = new Instance(launcher, notes[0]!.replace('instance:', ''));
  expect(await readdir(modded.path('mods'))).toEqual(['lamps.jar', 'ropes.jar']);
  expect(await readFile(modded.path('saves/Castle/level.dat'), 'utf8')).toBe('a world');

  await launcher.click({ role: 'button', name: 'Import' });
  await launcher.click({ name: 'Choose', within: { role: 'group', name: 'Skyblock' } });
  await launcher.sees('1 world · 1 mod');
  expect(await importTicked(launcher, 'Skyblock')).toEqual(['instance:skyblock', 'mods:1', 'worlds:1']);
  const skyblock = new Instance(launcher, 'skyblock');
  expect(await readdir(skyblock.path('saves'))).toEqual(['Island']);
  expect((await launcher.invoke('get_settings')).selectedInstance).toBe('skyblock');

  await launcher.invoke('set_content_enabled', { id: 'skyblock', file: 'mods/islands.jar.disabled', enabled: true });
  const { report } = await skyblock.play();
  expect([report.mods, report.properties.sky]).toEqual([['islands'], 'blue']);
  expect(await Promise.all(sources.map(stateOf))).toEqual(before);
});

test('an exported instance is picked as a file and imported, and a wrong folder is explained', async ({
  stoppedLauncher,
  desktop,
  services,
}) => {
  services.route('POST https://api.modrinth.com/v2/version_files', () => ({}));
  const env = {
    Q7_TEST_PICK_FILE: await desktop.write('home/export.zip', zip(exported)),
    Q7_TEST_PICK_FOLDER: desktop.path('home'),
  };
  const launcher = await stoppedLauncher.start({ env });
  await launcher.invoke('set_nick', { nick: 'Steve' });
  await launcher.reload();
  await launcher.click({ role: 'button', name: 'Library' });
  await launcher.click({ role: 'button', name: 'Import' });
  await launcher.sees('No other launcher was found');

  await launcher.click({ name: 'Browse…', within: { role: 'group', name: /folder/ } });
  await launcher.sees("This doesn't look like a .minecraft");
  await launcher.screenshotThemes('import-wrong-folder');
  await launcher.click({ name: 'Browse…', within: { role: 'group', name: /modpack/ } });
  await launcher.sees('Import from Skyblock');
  const unpacked = async () => (await readdir(launcher.path('tmp'))).filter((name) => name.startsWith('import-'));
  expect(await unpacked()).toHaveLength(1);

  await launcher.sees(
    "Java arguments that could load code or files from this archive aren't carried over: only memory sizes, JVM switches and plain settings are.",
  );
  await launcher.sees(`Java arguments: ${playersFlags.join(' ')}`);
  await launcher.screenshotThemes('import-archive-choice');
  expect(await importTicked(launcher, 'Skyblock')).toEqual([
    'instance:skyblock',
    'mods:1',
    'worlds:1',
    'warn:jvmArgsLeftOut',
  ]);
  const skyblock = new Instance(launcher, 'skyblock');
  expect(await readdir(skyblock.path('saves'))).toEqual(['Island']);
  const record = JSON.parse(await readFile(launcher.path('instances', 'skyblock', 'instance.json'), 'utf8')) as {
    jvmArgs: string[];
  };
  expect(record.jvmArgs).toEqual(playersFlags);
  await expect.poll(unpacked).toEqual([]);

  const { report } = await skyblock.play();
  expect(report.mods).toEqual([]);
  expect(
    report.command.filter((argument) => /agent\.jar|addMods|run\.sh|class\.loader|proxyHost/.test(argument)),
  ).toEqual([]);
  expect(report.command).toEqual(expect.arrayContaining(playersFlags));
});

test('an export that fills most of the disk is taken out of its archive, and one that declares more is refused', async ({
  stoppedLauncher,
  desktop,
  services,
  skip,
}) => {
  const disk = desktop.path('disk');
  await mkdir(disk);
  const unmount = mountTmpfs(disk, '1g');
  if (!unmount) {
    skip('no tmpfs can be mounted on this machine');
    return;
  }
  services.route('POST https://api.modrinth.com/v2/version_files', () => ({}));
  const Q7_HOME = join(disk, 'data');
  const used = () => {
    const { blocks, bfree, bsize } = statfsSync(disk);
    return (blocks - bfree) * bsize;
  };
  // Each region of zeros packs into well under a megabyte.
  const zeros = Buffer.alloc(64 << 20);
  const island = (regions: number) => ({
    ...prismInstance,
    ...Object.fromEntries(Array.from({ length: regions }, (_, n) => [`minecraft/saves/Island/r.${n}.0.mca`, zeros])),
  });
  try {
    const bomb = zip(island(16));
    let launcher = await stoppedLauncher.start({
      env: { Q7_HOME, Q7_TEST_PICK_FILE: await desktop.write('home/bomb.zip', bomb) },
    });
    const before = used();
    const refused = await launcher.rejection('import_pick_file');
    console.info(`an export of ${bomb.length >> 10} KiB left ${(used() - before) >> 20} MiB on the disk`);
    expect(refused.code).toBe('io');
    expect(Number(refused.context.needed)).toBeGreaterThan(16 * zeros.length);
    expect((await readdir(launcher.path('tmp'))).filter((name) => name.startsWith('import-'))).toEqual([]);
    await launcher.quit();

    // Room for its world once, but not twice.
    launcher = await stoppedLauncher.start({
      env: { Q7_HOME, Q7_TEST_PICK_FILE: await desktop.write('home/large.zip', zip(island(10))) },
    });
    const picked = await launcher.invoke('import_pick_file');
    if (picked?.kind !== 'source') throw new Error(`not an instance: ${JSON.stringify(picked)}`);
    await launcher.invoke('import_scan', { token: picked.token });
    const run = { token: picked.token, key: 'instance', include: [], name: null };
    const { notes } = await launcher.job(await launcher.invoke('import_run', run));
    expect(notes.slice(0, 3)).toEqual(['instance:skyblock', 'mods:1', 'worlds:1']);
    expect(await readdir(new Instance(launcher, 'skyblock').path('saves/Island'))).toHaveLength(11);
  } finally {
    await stoppedLauncher.kill().catch(() => {});
    unmount();
  }
});
