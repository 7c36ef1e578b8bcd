import { catalogApi, catalogId } from '../services/catalog';
import { png, type Rgba } from '../services/formats';
import { latestRelease } from '../services/mojang';
import { expect, test, until } from './rig';
import { createInstance, type Instance, installInstance } from './rig/instances';
import type { Launcher } from './rig';

const blockyTown = {
  slug: 'town',
  type: 'server',
  title: 'Blocky Town',
  action: 'server.join',
  data: { host: 'play.blocky.example', port: 25570 },
};

const filesOf = async (launcher: Launcher, instance: Instance) =>
  (await launcher.invoke('get_instance', { id: instance.id })).content.map(({ file }) => file).sort();

test("Home shows the catalog, and an entry's page installs the file that fits", async ({ launcher, catalog }) => {
  catalog.add({ slug: 'lanterns', title: 'Lanterns (Fabric) - by Ada', downloads: 900 }, { loaders: ['fabric'] });
  catalog.publish('lanterns', { number: '2.0.0', loaders: ['forge'] });
  catalog.add({ slug: 'glass', title: 'Clear Glass', kind: 'resourcepack', downloads: 40 });
  catalog.add({ slug: 'torches', title: 'Bright Torches', downloads: 10 }, { loaders: ['fabric'] });
  catalog.entry('news', { slug: 'news-1', type: 'article', title: 'Winter update', action: 'open.url' });
  catalog.entry('seeds', {
    slug: 'seed-1',
    type: 'seed',
    title: 'Island start',
    action: 'seed.play',
    data: { seed: '-4172144997902289642', mc: '1.21.1' },
  });
  catalog.entry('servers', {
    slug: 'srv-1',
    type: 'server',
    title: 'Blocky Town',
    action: 'server.join',
    data: { host: 'play.blocky.example', port: 25565 },
    players: { online: 12, max: 100 },
  });
  const instance = await createInstance(launcher, { loader: 'fabric' });

  await launcher.click('Home');
  await launcher.sees('Popular on Korvane');
  await launcher.sees('Winter update');
  await launcher.sees('12 online · play.blocky.example');
  await launcher.screenshotThemes('home-catalog');

  await launcher.click({ role: 'button', text: 'Clear Glass' });
  await launcher.sees('glass-1.0.0.zip will be installed into Survival.');
  await launcher.screenshotThemes('catalog-action');
  await launcher.click({ name: 'Install', within: { role: 'dialog' } });
  await expect.poll(() => filesOf(launcher, instance)).toEqual(['resourcepacks/glass-1.0.0.zip']);

  await launcher.click('Discover');
  await launcher.type('Search mods, packs and shaders', 'lantern');
  await launcher.click({ name: 'Lanterns', role: 'button', within: { role: 'list' } });
  await launcher.sees('Files (2)');
  await launcher.screenshotThemes('catalog-project');
  await launcher.click({ role: 'button', name: 'Install to Survival' });
  await expect.poll(() => filesOf(launcher, instance)).toContain('mods/lanterns-1.0.0.jar');
  await launcher.sees('Installed');

  // A catalog hit that has a file for the instance installs with one click.
  await launcher.click('Discover');
  await launcher.type('Search mods, packs and shaders', 'torches');
  await launcher.click({ name: 'Install', within: { css: '.row', text: 'Bright Torches' } });
  await expect.poll(() => filesOf(launcher, instance)).toContain('mods/torches-1.0.0.jar');
  await launcher.sees({ text: 'Installed', within: { css: '.row', text: 'Bright Torches' } });

  await launcher.click('Servers');
  await launcher.sees('Servers on Korvane');
  // The game's own port goes unsaid.
  await launcher.sees({ text: /^play\.blocky\.example · /, within: { css: '.row', text: 'Blocky Town' } });
  await launcher.resize(900, 560);
  await launcher.evaluate(() => document.querySelector('.page')?.scrollTo(0, 1e6));
  await launcher.screenshotThemes('servers-catalog');

  const page = await launcher.invoke('hub_list', { req: { kind: 'servers', page: 0, limit: 20, query: 'blocky' } });
  expect([page.total, page.more, page.hits.map(({ id }) => id)]).toEqual([1, false, [catalogId('srv-1')]]);
});

test('with the catalog refusing connections, Home and an entry page say so at once', async ({ launcher, services }) => {
  await createInstance(launcher);
  services.down('korvane.invalid');
  // Refused connections are not retried: the answer comes at once.
  const began = Date.now();
  expect((await launcher.rejection('hub_home')).context.reason).toBe('hubUnreachable');
  expect(Date.now() - began).toBeLessThan(2000);
  await launcher.click('Home');
  await launcher.sees("The Korvane catalog can't be reached right now.");
  await launcher.screenshotThemes('home-catalog-down');
  await launcher.sees('Welcome to Korvane');

  const refused = await launcher.rejection('hub_project', { id: catalogId('lanterns'), instance: null });
  expect(refused.context.reason).toBe('hubUnreachable');
  await launcher.click('Servers');
  await launcher.sees("The Korvane catalog can't be reached right now.");
  await launcher.resize(900, 560);
  await launcher.evaluate(() => document.querySelector('.page')?.scrollTo(0, 1e6));
  await launcher.screenshotThemes('servers-catalog-down');
  await launcher.click('Skins');
  await launcher.sees("The Korvane catalog can't be reached right now.");
  await launcher.click('Library');
  await launcher.sees('1 instance');

  await launcher.click('Survival');
  await launcher.click({ role: 'tab', name: 'Guides' });
  await launcher.sees("The Korvane catalog can't be reached right now.");
  await launcher.screenshotThemes('guides-catalog-down');
  await launcher.click({ role: 'tab', name: 'Content' });
  await launcher.sees({ text: 'Add content' });
  await launcher.click('Settings');
  await launcher.click({ role: 'button', name: 'Choose…' });
  await launcher.sees({ text: "The Korvane catalog can't be reached right now.", within: { role: 'dialog' } });
  await launcher.screenshotThemes('wallpapers-catalog-down');
  await launcher.press('Escape');
  await launcher.click({ role: 'button', name: 'Daily' });
  await launcher.click('Home');
  await launcher.sees('Welcome to Korvane');
  expect(await launcher.evaluate(() => document.querySelector('main.has-bg'))).toBeNull();
});

test('the action dialog shows a failed read with Retry, and an entry with no file for the instance says so', async ({
  launcher,
  catalog,
  services,
}) => {
  catalog.add({ slug: 'glass', title: 'Clear Glass', kind: 'resourcepack' });
  catalog.add(
    { slug: 'old-lights', title: 'Old Lights', downloads: 10 },
    { mc: ['1.19.2', '1.20.1', '23w13a'], loaders: ['fabric'] },
  );
  catalog.add({ slug: 'new-lights', title: 'New Lights', downloads: 5 }, { loaders: ['fabric'] });
  const creative = await createInstance(launcher, { name: 'Creative' });
  const survival = await createInstance(launcher, { loader: 'fabric' });
  const dialog = { role: 'dialog' } as const;

  await launcher.click('Discover');
  await launcher.type('Search mods, packs and shaders', 'lights');
  await launcher.click({ role: 'button', name: /^Fits Survival/ });
  const row = { css: '.row', text: 'Old Lights' };
  await launcher.sees({ text: /^Mods · Fabric · 1\.19–1\.20 · /, within: row });
  await launcher.screenshotThemes('discover-release-range');
  await launcher.click({ name: 'Install', within: row });
  await launcher.sees({ text: /^No file of this entry fits Survival \(Fabric .*\)\.$/, within: dialog });
  await launcher.screenshotThemes('catalog-no-fit');
  await launcher.click({ name: 'Close', within: { css: '.dialog footer' } });
  await launcher.seesNo(dialog);
  expect(await launcher.invoke('list_tasks')).toEqual([]);

  // A row whose file cannot be found out says so, and its Retry installs.
  const toast = { css: '.toast', text: 'Korvane catalog is unreachable' };
  const reachable = services.down('korvane.invalid');
  await launcher.click({ name: 'Install', within: { css: '.row', text: 'New Lights' } });
  await launcher.sees(toast);
  await launcher.screenshotThemes('catalog-row-plan-down');
  reachable();
  await launcher.click({ name: 'Retry', within: toast });
  await expect.poll(() => filesOf(launcher, survival)).toEqual(['mods/new-lights-1.0.0.jar']);

  await launcher.click('Home');
  await launcher.sees({ role: 'button', text: 'Clear Glass' });
  const mend = services.down('korvane.invalid');
  await launcher.click({ role: 'button', text: 'Clear Glass' });
  await launcher.sees({ text: 'Korvane catalog is unreachable', within: { role: 'alert', within: dialog } });
  await launcher.screenshotThemes('catalog-action-down');
  await launcher.seesNo({ name: 'Install', within: dialog });
  mend();
  await launcher.click({ name: 'Retry', within: dialog });
  await launcher.sees('glass-1.0.0.zip will be installed into Survival.');
  // The instance chosen there becomes the selected one.
  await launcher.select({ role: 'combobox', name: 'Instance', within: dialog }, 'Creative');
  await launcher.sees('glass-1.0.0.zip will be installed into Creative.');
  await launcher.click({ name: 'Install', within: dialog });
  await expect.poll(() => filesOf(launcher, creative)).toEqual(['resourcepacks/glass-1.0.0.zip']);
  await launcher.sees({ text: 'Creative', within: { css: 'footer.play-bar' } });
});

test("with no mod instance, a mod's dialog waits for its files, then offers an instance of the mod's own", async ({
  launcher,
  catalog,
  services,
}) => {
  catalog.add({ slug: 'lanterns', title: 'Lanterns', downloads: 900 }, { loaders: ['fabric'] });
  await createInstance(launcher);
  const dialog = { role: 'dialog' } as const;
  await launcher.click('Home');
  await launcher.sees({ role: 'button', text: 'Lanterns' });

  const release = services.hold(`${catalogApi}/project/`);
  await launcher.click({ role: 'button', text: 'Lanterns' });
  await launcher.sees({ css: '.spinner', within: dialog });
  expect(await launcher.shows({ text: 'This mod needs an instance with a mod loader', within: dialog })).toBe(false);
  await launcher.screenshotThemes('catalog-action-reading');
  release();
  await launcher.sees({
    text: /^lanterns-1\.0\.0\.jar will be installed into A new Fabric instance for /,
    within: dialog,
  });
  await launcher.screenshotThemes('catalog-action-new-instance');
});

test("Home and the catalog's servers and skins word a refusal as what it is, not as an unreachable catalog", async ({
  launcher,
  services,
}) => {
  for (const list of ['feed/home', 'servers', 'skins']) services.fail(`${catalogApi}/${list}`, 429);
  await launcher.invoke('set_nick', { nick: 'Steve' });
  await launcher.reload();
  await launcher.click('Home');
  await launcher.sees({ text: 'Too many downloads from Korvane right now.', within: { role: 'alert' } });
  await launcher.click('Servers');
  await launcher.sees({ text: 'Too many downloads from Korvane right now.', within: { role: 'alert' } });
  await launcher.click('Skins');
  await launcher.sees({ text: 'Too many downloads from Korvane right now.', within: { role: 'alert' } });
  await launcher.seesNo("The Korvane catalog can't be reached right now.");
});

test('a link that replaces the dialog of another takes no click until it has been shown a moment', async ({
  launcher,
  catalog,
}) => {
  catalog.entry('servers', blockyTown);
  catalog.entry('seeds', { slug: 'abc', type: 'seed', title: 'Letters', action: 'seed.play', data: { seed: 'abc' } });
  await launcher.invoke('set_nick', { nick: 'Steve' });
  await launcher.reload();
  await launcher.run('q7mc://v1/seed.play?id=www:abc');
  await launcher.sees({ css: 'button:enabled', name: 'Play this seed' });

  // The click meant for the first dialog's confirm, landing the moment the second takes its place.
  await launcher.evaluate(() => {
    const observer = new MutationObserver(() => {
      const dialog = document.querySelector('.dialog');
      if (!dialog?.textContent?.includes('Blocky Town')) return;
      observer.disconnect();
      const confirm = dialog.querySelector<HTMLButtonElement>('button[type=submit]');
      (window as { clickTaken?: boolean }).clickTaken = confirm !== null && !confirm.disabled;
      confirm?.click();
    });
    observer.observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  await launcher.run('q7mc://v1/server.join?id=www:town');
  await expect.poll(() => launcher.evaluate(() => (window as { clickTaken?: boolean }).clickTaken)).toBe(false);
  await launcher.sees({ css: 'button:enabled', name: 'Join', within: { role: 'dialog' } });
  expect([await launcher.invoke('list_tasks'), await launcher.invoke('list_instances')]).toEqual([[], []]);
});

test('links handed to a second start ask first, and then do what they say', async ({ launcher, catalog, services }) => {
  const skin = png(64, 64, (x): Rgba => (x % 2 === 0 ? [220, 30, 30, 255] : [30, 30, 220, 255]));
  const cape = png(64, 32, () => [200, 0, 0, 255]);
  services.route('GET https://cdn.korvane.invalid/skins/stripes.png', () => skin);
  services.route('GET https://cdn.korvane.invalid/skins/red.png', () => cape);
  catalog.add({ slug: 'lanterns', title: 'Lanterns' }, { loaders: ['fabric'] });
  catalog.entry('servers', blockyTown);
  catalog.entry('seeds', {
    slug: 'abc',
    type: 'seed',
    title: 'Letters',
    action: 'seed.play',
    data: { seed: 'abc', mc: latestRelease },
  });
  const png64 = 'https://cdn.korvane.invalid/skins/stripes.png';
  catalog.entry('skins', {
    slug: 'stripes',
    type: 'skin',
    title: 'Stripes',
    action: 'skin.apply',
    data: { png: png64, model: 'alex' },
  });
  catalog.entry('capes', {
    slug: 'red',
    type: 'cape',
    title: 'Red',
    action: 'cape.apply',
    data: { png: 'https://cdn.korvane.invalid/skins/red.png' },
  });
  catalog.entry('schematics', { slug: 'pack', type: 'bedrock', title: 'Island Pack', action: 'bedrock.import' });
  const instance = await installInstance(launcher, { loader: 'fabric' });

  const follow = async (action: string, id: string, confirm: string) => {
    await launcher.run(`q7mc://v1/${action}?id=${id}`);
    await launcher.sees('A link asks for this');
    await launcher.click({ name: confirm, within: { role: 'dialog' } });
    await launcher.seesNo({ role: 'dialog' });
  };

  await follow('content.install', 'www:lanterns', 'Install');
  await expect.poll(() => filesOf(launcher, instance)).toEqual(['mods/lanterns-1.0.0.jar']);

  await launcher.run('q7mc://v1/server.join?id=www:town');
  await launcher.sees({ css: 'button:enabled', name: 'Join', within: { role: 'dialog' } });
  await launcher.screenshotThemes('link-server');
  await launcher.click({ name: 'Join', within: { role: 'dialog' } });
  await expect
    .poll(async () => (await instance.game.report())?.args.join(' '))
    .toContain('--quickPlayMultiplayer play.blocky.example:25570');
  const [listed] = await launcher.invoke('my_servers');
  expect(listed?.servers.map(({ name, ip }) => [name, ip])).toEqual([['Blocky Town', 'play.blocky.example:25570']]);
  await launcher.invoke('stop_game', { id: instance.id }).catch(() => undefined);
  await until('the game to end', async () => !(await launcher.invoke('get_instance', { id: instance.id })).running);

  await follow('seed.play', 'www:abc', 'Play this seed');
  const seeded = await until('the seed job', async () =>
    (await launcher.invoke('list_tasks')).find(({ kind, state }) => kind === 'world' && state !== 'running'),
  );
  expect([seeded.state, seeded.notes.find((note) => note.startsWith('seed:'))]).toEqual(['done', 'seed:96354']);
  await expect
    .poll(async () => (await instance.game.report())?.args.join(' '))
    .toContain('--quickPlaySingleplayer Letters');
  await launcher.invoke('stop_game', { id: instance.id }).catch(() => undefined);

  await follow('skin.apply', 'skins:stripes', 'Add skin');
  await follow('cape.apply', 'capes:red', 'Add cape');
  const { wardrobe } = await launcher.invoke('skins_list');
  expect(wardrobe.skins.map(({ label, model }) => [label, model])).toEqual([['Stripes', 'slim']]);
  expect(wardrobe.capes.map(({ label }) => label)).toEqual(['Red']);
  expect(wardrobe.wearing).toEqual({ skin: wardrobe.skins[0]!.id, cape: wardrobe.capes[0]!.id });

  await launcher.click('Skins');
  await launcher.click({ role: 'button', text: 'Stripes', within: { css: '.catalog-grid' } });
  await launcher.resize(900, 560);
  await launcher.evaluate(() => document.querySelector('.page')?.scrollTo(0, 1e6));
  await launcher.screenshotThemes('skins-catalog');
  await launcher.click({ role: 'button', name: 'Wear this skin', within: { css: '.catalog-skin-chosen' } });
  await launcher.sees('The skin Stripes (Slim arms) will be added to your wardrobe.');
  await launcher.press('Escape');

  await launcher.run('q7mc://v1/bedrock.import?id=www:pack');
  await launcher.sees("Minecraft Bedrock Edition isn't installed on this computer.");
  await launcher.screenshotThemes('link-bedrock');
  expect(await launcher.rejection('bedrock_import', { id: 'www:pack', title: 'Island Pack' })).toMatchObject({
    context: { reason: 'noBedrock' },
  });
});
