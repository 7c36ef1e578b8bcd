import { readFile } from 'node:fs/promises';
import { stableFabricLoader } from '../services/fabric';
import { latestRelease } from '../services/mojang';
import { expect, Game, type Launcher, png, test, until } from './rig';

const STEVE_UUID = '5627dd98e6be3c21b8a8e92344183641';
const playBar = { css: 'footer.play-bar' };
const card = (name: string) => ({ css: 'article', text: name });

function gameOf(launcher: Launcher, id: string): Game {
  return new Game(launcher.path('instances', id, 'minecraft'));
}

/** Waits until the game of the play bar's instance has started anew, and gives what it found. */
async function started(launcher: Launcher, game: Game) {
  await launcher.sees({ name: 'STOP', within: playBar });
  const job = (await launcher.invoke('list_tasks')).find(({ state }) => state === 'playing');
  return until("the game's report", async () => {
    const report = await game.report();
    return report?.pid === job?.pid && report;
  });
}

async function leave(launcher: Launcher, game: Game): Promise<void> {
  await game.tell('exit 0');
  await launcher.sees('Ready to play');
}

test('a new player gets to a game by clicks alone, adds an instance, and plays offline', async ({
  launcher,
  services,
}) => {
  const firstName = `Minecraft ${latestRelease}`;
  const firstId = 'minecraft-1-21-1';
  const first = gameOf(launcher, firstId);

  await launcher.type('Player name', 'Ste ve');
  await launcher.sees(`Play ${firstName}`);
  await launcher.screenshotThemes('first-run');
  const releaseAssets = services.hold('resources.download.minecraft.net');
  await launcher.click(`Play ${firstName}`);

  await launcher.sees({ name: 'INSTALLING', within: playBar });
  await launcher.sees({ text: /Downloading .*\d+%/, within: playBar });
  await launcher.sees({ text: 'Working', within: card(firstName) });
  await first.onStart('title');
  releaseAssets();

  const report = await started(launcher, first);
  expect(report.options).toMatchObject({ username: 'Steve', uuid: STEVE_UUID, version: latestRelease });
  expect(report.classPath.length).toBeGreaterThan(1);
  expect(report.assets).toBeGreaterThan(0);
  expect(report.missing).toEqual([]);

  await launcher.click({ name: firstName, within: card(firstName) });
  await launcher.click({ role: 'tab', name: 'Logs' });
  await launcher.sees('Sound engine started');
  await first.tell('log WARN Creepers nearby', 'sleep 1000', 'log INFO All clear');
  await launcher.sees('All clear');
  await launcher.click('Warnings');
  await launcher.seesNo('All clear');
  await launcher.sees('Creepers nearby');

  await leave(launcher, first);
  await launcher.click('Home');
  await launcher.sees(/Continue playing.* played/is);
  const record = await readFile(launcher.path('instances', firstId, 'instance.json'), 'utf8');
  expect((JSON.parse(record) as { playSeconds: number }).playSeconds).toBeGreaterThan(0);

  await launcher.click({ name: 'Instances', within: playBar });
  await launcher.click({ role: 'menuitem', name: 'New instance' });
  await launcher.click('Fabric');
  await launcher.select({ role: 'combobox', name: 'Loader version' }, `Latest stable (${stableFabricLoader})`);
  await launcher.screenshotThemes('new-instance');
  await launcher.click('Create');
  await launcher.sees(`Fabric ${latestRelease} is ready to play`);
  await launcher.sees(`Fabric ${stableFabricLoader} · Minecraft ${latestRelease}`);

  services.down();
  await launcher.restart();
  const second = gameOf(launcher, 'fabric-1-21-1');
  await second.onStart('title');
  await launcher.click({ name: 'PLAY', within: playBar });
  expect((await started(launcher, second)).missing).toEqual([]);
  await leave(launcher, second);

  await launcher.click(`More actions for ${firstName}`);
  await launcher.click({ role: 'menuitem', name: 'Play' });
  expect((await started(launcher, first)).pid).not.toBe(report.pid);
  await launcher.click({ name: 'STOP', within: playBar });
  await launcher.sees({ name: 'PLAY', within: playBar });
  expect(await launcher.texts({ role: 'alert' })).toEqual([]);
});

test('with no host in reach, the first run says so, Play asks again and fails in words, and Retry finds the game later', async ({
  stoppedLauncher,
  services,
}) => {
  const playWithout = { css: 'button:enabled', name: 'Play Minecraft' };
  const mend = services.down();
  const launcher = await stoppedLauncher.start();
  await launcher.type('Player name', 'Steve');
  await launcher.sees('Looking up the newest game version…');
  await launcher.sees(playWithout);

  await launcher.sees("The list of game versions couldn't be loaded. Check your internet connection.");
  await launcher.click(playWithout);
  await launcher.sees({ css: '.text-bad', text: "You seem to be offline, and these files aren't downloaded yet." });
  await launcher.sees(playWithout);
  await launcher.screenshotThemes('first-run-offline-play');
  expect(await launcher.invoke('list_instances')).toEqual([]);
  mend();
  await launcher.click('Retry');
  await launcher.sees({ css: 'button:enabled', name: `Play Minecraft ${latestRelease}` });
  await launcher.seesNo('Retry');
  await launcher.seesNo({ css: '.text-bad' });
  await launcher.sees('3–16 letters, numbers or underscores (_).');
  await launcher.screenshotThemes('first-run-found');
});

test('on a machine rated low, the first Play offers the low level, and the game starts once it is applied', async ({
  stoppedLauncher,
}) => {
  const launcher = await stoppedLauncher.start({ env: { Q7_TEST_PERF_TIER: 'low' } });
  const first = gameOf(launcher, 'minecraft-1-21-1');
  await launcher.type('Player name', 'Steve');
  await launcher.click(`Play Minecraft ${latestRelease}`);

  await launcher.sees({ text: 'Make the game run faster?', within: { role: 'dialog' } });
  await launcher.screenshotThemes('first-run-perf-offer');
  expect((await launcher.invoke('list_tasks')).map(({ kind }) => kind)).toEqual([]);
  await first.onStart('exit 0');
  await launcher.click('Use the low level');

  const tasks = await until('the first game to have run', async () => {
    const listed = await launcher.invoke('list_tasks');
    return listed.some(({ kind, state }) => kind === 'launch' && state === 'exited') && listed;
  });
  expect(tasks.map(({ kind, state }) => [kind, state]).sort()).toEqual([
    ['launch', 'exited'],
    ['perf', 'done'],
  ]);
  const { perf } = await launcher.invoke('get_instance', { id: 'minecraft-1-21-1' });
  expect(perf?.level).toBe('low');
});

test('a link handed over during the first run waits until the player has a name', async ({
  launcher,
  catalog,
  services,
}) => {
  const texture = 'https://cdn.korvane.invalid/skins/stripes.png';
  services.route(`GET ${texture}`, () => png(64, 64, () => [220, 30, 30, 255]));
  catalog.entry('skins', {
    slug: 'stripes',
    type: 'skin',
    title: 'Stripes',
    action: 'skin.apply',
    data: { png: texture },
  });
  const first = gameOf(launcher, 'minecraft-1-21-1');
  await launcher.run('q7mc://v1/skin.apply?id=skins:stripes');
  await launcher.event('q7-deeplink');
  await launcher.type('Player name', 'Steve');
  expect(await launcher.texts({ role: 'dialog' })).toEqual([]);
  expect(services.requests('stripes')).toEqual([]);

  const assets = services.hold('resources.download.minecraft.net');
  await launcher.click(`Play Minecraft ${latestRelease}`);
  await launcher.sees({ text: 'A link asks for this', within: { role: 'dialog' } });
  await launcher.screenshotThemes('first-run-link');
  await first.onStart('exit 0');
  assets();
  await launcher.click({ name: 'Add skin', within: { role: 'dialog' } });
  await launcher.seesNo({ role: 'dialog' });
  const { wardrobe } = await launcher.invoke('skins_list');
  expect(wardrobe.skins.map(({ label }) => label)).toEqual(['Stripes']);
});
