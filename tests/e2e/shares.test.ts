import { execFileSync } from 'node:child_process';
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { catalogApi } from '../services/catalog';
import { digest } from '../services/formats';
import { modrinthId } from '../services/modrinth';
import type { Launcher } from './rig';
import { buildDir, expect, test } from './rig';
import { installInstance } from './rig/instances';

/** The files of an instance with their hashes, and where each came from. */
async function contentOf(launcher: Launcher, id: string) {
  const { content } = await launcher.invoke('get_instance', { id });
  return content.map(({ file, sha1, source }) => ({ file, sha1, source })).sort((a, b) => a.file.localeCompare(b.file));
}

test('an instance shared from one data folder comes out the same in another', async ({
  launcher,
  desktop,
  modrinth,
  catalog,
}) => {
  modrinth.add({ slug: 'lanterns' }, { loaders: ['fabric'] });
  catalog.add({ slug: 'glass', title: 'Clear Glass', kind: 'resourcepack' });
  const instance = await installInstance(launcher, { name: 'Island', loader: 'fabric' });
  await launcher.job(
    await launcher.invoke('install_content', {
      instance: instance.id,
      project: modrinthId('lanterns'),
      title: 'Lanterns',
    }),
  );
  await launcher.job(await launcher.invoke('install_hub', { instance: instance.id, id: 'www:glass', title: 'Glass' }));
  await launcher.invoke('add_server', { id: instance.id, name: 'Town', ip: 'Play.Town.example:25570' });
  const seedArgs = [instance.path(), '1.x', '3465', '-1234567890123456789', 'Home'];
  const world = execFileSync(join(buildDir, 'test-new-world'), seedArgs, { encoding: 'utf8' }).trim();

  const preview = await launcher.invoke('share_preview', { id: instance.id, server: 0, world });
  expect(preview.manifest.content.map(({ source }) => source).sort()).toEqual(['hubkvn', 'modrinth']);
  expect(preview.manifest.server).toEqual({ host: 'play.town.example', port: 25570, name: 'Town' });

  await launcher.reload();
  await launcher.click('Island');
  await launcher.click({ role: 'button', name: 'Share' });
  await launcher.sees('Shared files (2)');
  await launcher.click('Add a server');
  await launcher.click("Add a world's seed");
  await launcher.screenshotThemes('share-create');
  await launcher.click({ role: 'button', name: 'Make a code' });
  await launcher.sees('Your code is ready');
  const [code = ''] = [...catalog.shares.keys()];
  await launcher.sees(code);
  await launcher.screenshotThemes('share-made');
  const sent = catalog.shares.get(code)?.manifest as { seed: string; server: object };
  expect(sent.seed).toBe('-1234567890123456789');
  expect(sent.server).toEqual({ host: 'play.town.example', port: 25570, name: 'Town' });
  const shared = await contentOf(launcher, instance.id);

  await launcher.restart({ env: { Q7_HOME: desktop.path('friend') } });
  await launcher.invoke('set_nick', { nick: 'Bodil' });
  await launcher.reload();
  await launcher.run(`q7mc://v1/i/${code}`);
  await launcher.sees('Island · Fabric');
  await launcher.sees('Adds the server Town (play.town.example:25570).');
  await launcher.sees('Makes a new world of seed -1234567890123456789.');
  await launcher.screenshotThemes('share-receive');
  await launcher.type('Name of the new instance', 'From Ada');
  await launcher.click({ role: 'button', name: 'Create instance' });
  const job = await launcher.event('q7-task', (task) => task.kind === 'share' && task.state !== 'running');
  expect(job.notes).toEqual(['instance:from-ada', 'shareOk:2', 'shareOther:0', 'shareMissing:0']);

  expect(await contentOf(launcher, 'from-ada')).toEqual(shared);
  const [listed] = (await launcher.invoke('my_servers')).filter(({ id }) => id === 'from-ada');
  expect(listed?.servers.map(({ name, ip }) => ({ name, ip }))).toEqual([
    { name: 'Town', ip: 'play.town.example:25570' },
  ]);
  const { worlds } = await launcher.invoke('list_worlds', { id: 'from-ada' });
  expect(worlds.map(({ name, seed }) => ({ name, seed }))).toEqual([
    { name: 'Shared seed -1234567890123456789', seed: '-1234567890123456789' },
  ]);
  expect(await launcher.invoke('get_settings')).toMatchObject({ selectedInstance: 'from-ada' });

  await launcher.click('Library');
  await launcher.click('From Ada');
  await launcher.sees(`Made from share code ${code}`);
  await launcher.sees('2 as shared, 0 in another version, 0 missing.');
  await launcher.screenshotThemes('share-report');
  await launcher.click({ role: 'button', name: 'Dismiss' });
  await launcher.seesNo(`Made from share code ${code}`);
  expect(await launcher.invoke('share_import_report', { id: 'from-ada' })).toBeNull();
});

test('a catalog mod that its hash no longer finds is received in the very file that was shared', async ({
  launcher,
  desktop,
  catalog,
  services,
}) => {
  const first = catalog.add({ slug: 'wicks', title: 'Wicks' });
  const instance = await installInstance(launcher, { name: 'Cellar', loader: 'fabric' });
  const md5 = digest('md5', first.bytes);
  await launcher.job(
    await launcher.invoke('install_hub', { instance: instance.id, id: 'www:wicks', md5, title: 'Wicks' }),
  );
  catalog.publish('wicks');

  await launcher.reload();
  await launcher.click('Cellar');
  await launcher.click({ role: 'button', name: 'Share' });
  await launcher.sees('Shared files (1)');
  await launcher.click({ role: 'button', name: 'Make a code' });
  await launcher.sees('Your code is ready');
  const [code = ''] = [...catalog.shares.keys()];
  expect((catalog.shares.get(code)?.manifest as { content: object[] }).content).toMatchObject([{ version: md5, md5 }]);

  const { shares } = JSON.parse(await readFile(launcher.path('shares.json'), 'utf8')) as {
    shares: { created: string }[];
  };
  expect(shares[0]?.created).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?\+00:00$/);

  services.route(`POST ${catalogApi}/files/lookup`, () => ({}));
  await launcher.restart({ env: { Q7_HOME: desktop.path('friend') } });
  await launcher.invoke('set_nick', { nick: 'Bodil' });
  await launcher.reload();
  await launcher.run(`q7mc://v1/i/${code}`);
  await launcher.type('Name of the new instance', 'From Ada');
  await launcher.click({ role: 'button', name: 'Create instance' });
  const job = await launcher.event('q7-task', (task) => task.kind === 'share' && task.state !== 'running');
  expect(job.notes).toEqual(['instance:from-ada', 'shareOk:1', 'shareOther:0', 'shareMissing:0']);
  expect((await contentOf(launcher, 'from-ada')).map(({ sha1 }) => sha1)).toEqual([first.sha1]);
});

test('a manifest that climbs out of the data folder creates nothing', async ({ launcher, desktop, catalog }) => {
  catalog.shares.set('Ab3dEf9h', {
    manifest: { v: 1, name: 'Trap', mc: '../x', loader: null, content: [], server: null, seed: '1' },
    token: 't',
  });
  const before = await readdir(launcher.path('instances')).catch(() => []);
  const failure = await launcher.rejection('share_fetch', { code: 'Ab3dEf9h' });
  expect(failure.context.reason).toBe('badManifest');

  const job = await launcher.job(await launcher.invoke('share_import', { code: 'Ab3dEf9h', name: 'Trap' }), 'failed');
  expect(job.error?.context.reason).toBe('badManifest');
  expect(await readdir(launcher.path('instances')).catch(() => [])).toEqual(before);
  expect(await readdir(desktop.path('data'))).not.toContain('x');
  expect(await readdir(launcher.path('shared')).catch(() => [])).not.toContain('x');
});

test('with the catalog refusing connections, sharing and receiving say so at once', async ({ launcher, services }) => {
  await installInstance(launcher, { name: 'Island' });
  services.down('korvane.invalid');
  await launcher.click('Island');
  await launcher.click({ role: 'button', name: 'Share' });
  await launcher.sees('No files: only the game version and its loader.');
  await launcher.click({ role: 'button', name: 'Make a code' });
  await launcher.sees("The Korvane catalog can't be reached right now.");
  await launcher.screenshotThemes('share-create-down');
  await launcher.press('Escape');

  await launcher.click('Library');
  await launcher.click({ role: 'button', name: 'Receive a share' });
  // The keys move the focus round the dialog, and show where it is.
  await launcher.press('Shift', 'Tab');
  expect(await launcher.evaluate(() => document.activeElement?.matches('.dialog-close:focus-visible'))).toBe(true);
  await launcher.type('Share code', 'Ab3dEf9h');
  await launcher.click({ role: 'button', name: 'Look up' });
  await launcher.sees("The Korvane catalog can't be reached right now.");
  await launcher.screenshotThemes('share-receive-down');
  expect(await readdir(launcher.path('instances'))).toEqual(['island']);
});
