import { readFile } from 'node:fs/promises';
import { catalogId } from '../services/catalog';
import { png } from '../services/formats';
import { serveGame } from '../services/game-server';
import { kvnSite } from '../services/kvn-id';
import { latestRelease } from '../services/mojang';
import { expect, test, until } from './rig';
import { createInstance } from './rig/instances';

test("an instance's mods link to their wiki pages and show the catalog's guides", async ({ launcher, catalog }) => {
  catalog.add({ slug: 'lanterns', title: 'Lanterns' });
  catalog.add({ slug: 'wicks', title: 'Wicks' });
  catalog.wikiPages.lanterns = { title: 'Lanterns', url: `${kvnSite}/wiki/lanterns` };
  catalog.lookupMods.lanterns = 'Lanterns';
  for (const [index, colour] of ['Red', 'Blue', 'Green', 'Amber'].entries()) {
    catalog.lookupEntries.push({
      id: `www:items/lanterns/${colour.toLowerCase()}`,
      modid: 'lanterns',
      kind: 'item',
      title: `${colour} Lantern`,
      summary: `Gives light ${index + 10} blocks around.`,
      fields: [{ label: 'Light', value: String(index + 10) }],
      recipe: {
        station: 'Crafting table',
        shaped: true,
        grid: [
          ['minecraft:iron_nugget', 'minecraft:torch', 'minecraft:iron_nugget'],
          [null, null, null],
        ],
        output: { item: `lanterns:${colour.toLowerCase()}_lantern`, count: 2 },
      },
    });
  }
  catalog.lookupEntries.push({ id: 'www:blocks/lanterns/post', modid: 'lanterns', kind: 'block', title: 'Post' });
  const instance = await createInstance(launcher, { loader: 'fabric' });
  for (const slug of ['lanterns', 'wicks']) {
    const job = await launcher.invoke('install_hub', {
      instance: instance.id,
      id: catalogId(slug),
      md5: null,
      title: slug,
      withIris: false,
    });
    await launcher.job(job);
  }

  await launcher.click('Library');
  await launcher.click('Survival');
  await launcher.click({ role: 'tab', name: 'Content' });
  await launcher.click({ name: 'Wiki', within: { role: 'list' } });
  await expect.poll(() => launcher.desktop.opened()).toContain(`${kvnSite}/wiki/lanterns`);
  await launcher.screenshotThemes('content-wiki');

  await launcher.click({ role: 'tab', name: 'Guides' });
  await launcher.sees('No guide for 1: Wicks');
  await launcher.sees('Red Lantern');
  await launcher.screenshotThemes('guides');
  await launcher.click({ role: 'button', name: 'See all' });
  await launcher.sees('4 found');
  await launcher.sees('Amber Lantern');
  await launcher.type('Search Lanterns', 'blue');
  await launcher.sees('1 found');
  await launcher.click({ role: 'button', text: 'Blue Lantern' });
  await launcher.sees({ text: 'Iron Nugget', within: { role: 'dialog' } });
  await launcher.sees({ text: 'Blue Lantern ×2', within: { role: 'dialog' } });
  await launcher.resize(900, 560);
  await launcher.screenshotThemes('guides-entry');
  await launcher.click({ name: 'Open on Korvane', within: { role: 'dialog' } });
  await expect.poll(() => launcher.desktop.opened()).toContain(`${kvnSite}/items/blue`);
});

test('a wallpaper of the catalog is chosen, cached and shown behind Home', async ({ launcher, catalog, services }) => {
  catalog.wallpaper({ slug: 'hills', title: 'Green Hills' });
  catalog.wallpaper({ slug: 'tower', title: 'Tall Tower', width: 1080, height: 1920 });
  catalog.wallpaper({ slug: 'dunes', title: 'Dunes' });
  await createInstance(launcher);

  await launcher.click('Settings');
  await launcher.click({ role: 'button', name: 'Choose…' });
  await launcher.sees({ text: 'Dunes', within: { role: 'dialog' } });
  await launcher.seesNo({ text: 'Tall Tower', within: { role: 'dialog' } });
  await launcher.screenshotThemes('wallpaper-picker');
  await launcher.click({ role: 'button', text: 'Green Hills', within: { role: 'dialog' } });
  await launcher.seesNo({ role: 'dialog' });
  // The picker closes at the click; the choice is saved meanwhile.
  await expect.poll(async () => (await launcher.invoke('get_settings')).bgId).toBe('wallpapers:hills');

  await launcher.click('Home');
  await until('the wallpaper behind Home', () =>
    launcher.evaluate(() => document.querySelector('main.has-bg')?.getAttribute('data-bg')),
  );
  const shown = await launcher.evaluate(async () => {
    const url = getComputedStyle(document.querySelector('main')!).getPropertyValue('--bg-img');
    const image = new Image();
    image.src = /url\("(.*)"\)/.exec(url)![1]!;
    await image.decode();
    return [image.src, image.naturalWidth];
  });
  expect(shown).toEqual(['q7bg://localhost/hills.jpg', 1920]);
  await launcher.screenshotThemes('home-wallpaper');

  // Once cached it needs the catalog no more.
  services.forgetRequests();
  expect((await launcher.invoke('bg_current'))?.url).toBe('q7bg://localhost/hills.jpg');
  expect(services.requests('cdn.korvane.invalid')).toEqual([]);
  await launcher.invoke('set_settings', { patch: { bgMode: 'daily' } });
  expect((await launcher.invoke('bg_current'))?.id).toMatch(/^wallpapers:(hills|dunes)$/);
});

test('a large wallpaper on a slow line still arrives, is cached and shows', async ({ launcher, catalog, services }) => {
  catalog.wallpaper({ slug: 'storm', title: 'Storm' });
  // Noise does not compress: over 5 MB, sent in pieces over 20 s.
  let seed = 1;
  const noise = png(1920, 1080, () => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return [seed >>> 24, (seed >>> 16) & 255, (seed >>> 8) & 255, 255];
  });
  expect(noise.length).toBeGreaterThan(5_000_000);
  services.file('https://cdn.korvane.invalid/wallpapers/storm', noise);
  services.trickle('cdn.korvane.invalid/wallpapers/', 20_000);
  await createInstance(launcher);

  await launcher.click('Settings');
  await launcher.click({ role: 'button', name: 'Choose…' });
  await launcher.click({ role: 'button', text: 'Storm', within: { role: 'dialog' } });
  await launcher.click('Home');
  await until('the wallpaper behind Home', () =>
    launcher.evaluate(() => document.querySelector('main.has-bg')?.getAttribute('data-bg')),
  );
  const width = await launcher.evaluate(async () => {
    const image = new Image();
    image.src = 'q7bg://localhost/storm.jpg';
    await image.decode();
    return image.naturalWidth;
  });
  expect(width).toBe(1920);
  expect(await readFile(launcher.path('cache/wallpaper/storm.jpg'))).toEqual(noise);
});

test('a catalog mod for someone without a modded instance gets one of its own', async ({ launcher, catalog }) => {
  catalog.add({ slug: 'lanterns', title: 'Lanterns' }, { mc: [latestRelease, '1.20.1'], loaders: ['quilt', 'fabric'] });
  await createInstance(launcher);

  await launcher.run(`q7mc://v1/content.install?id=${catalogId('lanterns')}`);
  await launcher.sees(`lanterns-1.0.0.jar will be installed into A new Fabric instance for ${latestRelease}.`);
  await launcher.screenshotThemes('link-new-instance');
  await launcher.click({ name: 'Install', within: { role: 'dialog' } });
  const made = await until('the new instance', async () =>
    (await launcher.invoke('list_instances')).find(({ loader }) => loader.loader === 'fabric'),
  );
  expect([made.name, made.mc]).toEqual([`Fabric ${latestRelease}`, latestRelease]);
  await expect
    .poll(async () => (await launcher.invoke('get_instance', { id: made.id })).content.map(({ file }) => file))
    .toEqual(['mods/lanterns-1.0.0.jar']);
  expect((await launcher.invoke('get_settings')).selectedInstance).toBe(made.id);
});

/** Keeps, in the page, the list of each `ping_servers` call that the screens make. */
function recordPings() {
  const calls: [string, string][][] = [];
  Object.assign(window, { pingCalls: calls });
  const send = window.fetch.bind(window);
  window.fetch = (url, init) => {
    // The bridge asks with the command's address and a JSON body.
    if (typeof url === 'string' && url.endsWith('/ping_servers') && typeof init?.body === 'string') {
      calls.push((JSON.parse(init.body) as { list: [string, string][] }).list);
    }
    return send(url, init);
  };
}

test("the catalog's servers are found by edition and kind of play, and each is pinged once as it is shown", async ({
  launcher,
  catalog,
  services,
  onTestFinished,
}) => {
  const port = await serveGame({ motd: 'Town', maxPlayers: 9 }, onTestFinished);
  const entry = (
    slug: string,
    title: string,
    data: Record<string, unknown>,
    more: { tags?: string[]; edition?: 'bedrock' } = {},
  ) => catalog.entry('servers', { slug, type: 'server', title, action: 'server.join', data, ...more });
  entry('town', 'Blocky Town', { host: '127.0.0.1', port }, { tags: ['survival', 'smp'] });
  // Nothing answers on these: each loopback address is a server of its own.
  const camps = Array.from({ length: 39 }, (_, at) => `127.0.0.${at + 2}:9`);
  camps.forEach((address, at) => {
    const [host, campPort] = address.split(':');
    entry(`camp-${at}`, `Camp ${at + 1}`, { host, port: Number(campPort) }, { tags: at % 2 ? ['pvp'] : ['smp'] });
  });
  entry('reef', 'Reef', { host: '127.0.0.99', port: 19132, edition: 'bedrock' }, { edition: 'bedrock' });
  await createInstance(launcher);
  await launcher.evaluate(recordPings);
  const pinged = () => launcher.evaluate(() => (window as unknown as { pingCalls: [string, string][][] }).pingCalls);
  const rendered = async () => {
    const titles = await launcher.texts({ css: '.catalog-server-list .row-title' });
    return titles.map((title) => (title === 'Blocky Town' ? `127.0.0.1:${port}` : camps[Number(title.slice(5)) - 1]!));
  };
  const scrollList = (top: number) =>
    launcher.evaluate((to: number) => document.querySelector('.catalog-server-list')?.scrollTo(0, to), top);

  await launcher.click('Servers');
  await launcher.sees({ text: /0\/9 online · \d+ ms · 1\.20\.1 · Town/, within: { css: '.row', text: 'Blocky Town' } });
  await launcher.sees('40 servers');
  const first = await rendered();
  expect(first).toHaveLength(11);
  expect(await pinged()).toEqual([first.map((address) => [address, 'java'])]);

  // The second page comes as the end nears; rows already pinged are not pinged again.
  const addresses = async () => (await pinged()).flat().map(([address]) => address);
  await expect
    .poll(async () => {
      await scrollList(1e6);
      return (await rendered()).at(-1);
    })
    .toBe(camps.at(-1));
  const last = await rendered();
  await expect
    .poll(async () => {
      const done = await addresses();
      return last.filter((address) => !done.includes(address));
    })
    .toEqual([]);
  await scrollList(7 * 62);
  await expect.poll(async () => (await rendered())[0]).toBe(camps[2]);
  const before = await addresses();
  const middle = (await rendered()).filter((address) => !before.includes(address));
  expect(middle.length).toBeGreaterThan(0);
  await expect.poll(async () => (await pinged()).at(-1)).toEqual(middle.map((address) => [address, 'java']));
  await launcher.evaluate(() => document.querySelector('.catalog-filters')?.scrollIntoView());
  await launcher.screenshotThemes('servers-catalog-pinged');

  // Editions and kinds of play narrow the catalog's search; clicking a chosen chip lets go of it.
  const asked = () => services.requests('/hub/v1/servers').map(({ url }) => url.searchParams);
  await launcher.click({ role: 'button', name: 'Bedrock', within: { css: '.catalog-filters' } });
  await launcher.sees({ text: 'Bedrock only', within: { css: '.row', text: 'Reef' } });
  await launcher.seesNo({ text: 'Blocky Town', within: { css: '.catalog-server-list' } });
  await expect.poll(async () => (await pinged()).at(-1)).toEqual([['127.0.0.99:19132', 'bedrock']]);
  await launcher.click({ role: 'button', name: 'Bedrock', within: { css: '.catalog-filters' } });
  await launcher.sees('41 servers');
  expect(asked().at(-1)?.has('edition')).toBe(false);
  await launcher.click({ role: 'button', name: 'SMP' });
  await launcher.sees('21 servers');
  await launcher.click({ role: 'button', name: 'PvP' });
  await launcher.sees('19 servers');
  await launcher.type({ role: 'searchbox', name: 'Search servers' }, 'camp 3');
  await launcher.sees('5 servers');
  expect([
    asked().at(-1)?.get('q'),
    await launcher.texts({ css: '[aria-pressed=true]', within: { css: '.catalog-filters' } }),
  ]).toEqual(['camp 3 pvp', ['PvP']]);
  const all = await addresses();
  expect(all).toEqual([...new Set(all)]);
});

test('a shader pack from the catalog brings Iris along when the player leaves it ticked', async ({
  launcher,
  catalog,
}) => {
  catalog.add({ slug: 'iris', title: 'Iris Shaders' });
  catalog.add({ slug: 'dusk', title: 'Dusk Shaders', kind: 'shader' });
  const instance = await createInstance(launcher, { loader: 'fabric' });

  await launcher.click('Home');
  await launcher.click({ role: 'button', text: 'Dusk Shaders' });
  await launcher.sees({ text: 'Also install Iris, which shader packs need', within: { role: 'dialog' } });
  await launcher.screenshotThemes('catalog-action-iris');
  await launcher.click({ name: 'Install', within: { role: 'dialog' } });
  await expect
    .poll(async () =>
      (await launcher.invoke('get_instance', { id: instance.id })).content.map(({ file }) => file).sort(),
    )
    .toEqual(['mods/iris-1.0.0.jar', 'shaderpacks/dusk-1.0.0.zip']);
});
