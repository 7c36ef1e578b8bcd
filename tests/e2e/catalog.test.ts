import { catalogId } from '../services/catalog';
import { expect, test } from './rig';
import { createInstance } from './rig/instances';

test("Home shows the catalog, and an entry's page installs the file that fits", async ({ launcher, catalog }) => {
  catalog.add({ slug: 'lanterns', title: 'Lanterns (Fabric) - by Ada', downloads: 900 }, { loaders: ['fabric'] });
  catalog.publish('lanterns', { number: '2.0.0', loaders: ['forge'] });
  catalog.add({ slug: 'glass', title: 'Clear Glass', kind: 'resourcepack', downloads: 40 });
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

  await launcher.click({ role: 'button', text: 'Lanterns' });
  await launcher.sees('Files (2)');
  await launcher.screenshotThemes('catalog-project');
  await launcher.click({ role: 'button', name: 'Install to Survival' });
  await expect
    .poll(async () => (await launcher.invoke('get_instance', { id: instance.id })).content.map(({ file }) => file))
    .toEqual(['mods/lanterns-1.0.0.jar']);
  await launcher.sees('Installed');

  const page = await launcher.invoke('hub_list', { req: { kind: 'servers', page: 0, limit: 20, query: 'blocky' } });
  expect([page.total, page.more, page.hits.map(({ id }) => id)]).toEqual([1, false, [catalogId('srv-1')]]);
});

test('with the catalog refusing connections, Home and an entry page say so at once', async ({ launcher, services }) => {
  await createInstance(launcher);
  services.down('korvane.invalid');
  const began = Date.now();
  await launcher.click('Home');
  await launcher.sees('The Korvane catalog cannot be reached right now.');
  expect(Date.now() - began).toBeLessThan(5000);
  await launcher.screenshotThemes('home-catalog-down');
  await launcher.sees('Welcome to Korvane');

  const refused = await launcher.rejection('hub_project', { id: catalogId('lanterns'), instance: null });
  expect(refused.context.reason).toBe('hubUnreachable');
  await launcher.click('Library');
  await launcher.sees('1 instance');
});
