import { chmod, readFile, writeFile } from 'node:fs/promises';
import { catalogId } from '../services/catalog';
import { digest, expect, test } from './rig';
import { installInstance } from './rig/instances';

test('repair heals a mod that two instances share, and tells of the other', async ({
  launcher,
  modrinth,
  services,
}) => {
  const version = modrinth.add({ slug: 'lanterns', title: 'Lanterns' });
  const first = await installInstance(launcher, { name: 'First', loader: 'fabric' });
  const second = await installInstance(launcher, { name: 'Second', loader: 'fabric' });
  for (const { id } of [first, second]) {
    await launcher.job(
      await launcher.invoke('install_content', { instance: id, project: 'lanterns', title: 'Lanterns' }),
    );
  }
  const file = (instance: typeof first) => instance.path('mods', version.fileName);
  // Both files are links to the stored object: damaging one damages all three.
  await chmod(file(first), 0o644);
  await writeFile(file(first), 'not a jar');
  expect(await readFile(file(second), 'utf8')).toBe('not a jar');
  services.forgetRequests();

  const { notes } = await launcher.job(await launcher.invoke('repair_instance', { id: first.id }), 'done');
  expect(notes).toEqual(expect.arrayContaining(['store:1', 'affected:Second']));
  expect(notes.filter((note) => note.startsWith('unrepaired:'))).toEqual([]);
  for (const instance of [first, second]) {
    expect(digest('sha1', await readFile(file(instance)))).toBe(version.sha1);
  }
  expect(services.requests('cdn.modrinth.com')).toHaveLength(1);

  const again = await launcher.job(await launcher.invoke('repair_instance', { id: first.id }), 'done');
  expect(again.notes).toEqual([expect.stringMatching(/^checked:\d+$/), 'fixed:0', 'store:0']);
});

test('repair downloads a damaged catalog mod from the catalog again', async ({ launcher, catalog, services }) => {
  const version = catalog.add({ slug: 'lanterns', title: 'Lanterns' }, { loaders: ['fabric'] });
  const instance = await installInstance(launcher, { loader: 'fabric' });
  await launcher.job(
    await launcher.invoke('install_hub', { instance: instance.id, id: catalogId('lanterns'), title: 'Lanterns' }),
  );
  const file = instance.path('mods', version.fileName);
  await chmod(file, 0o644);
  await writeFile(file, 'not a jar');
  services.forgetRequests();

  const { notes } = await launcher.job(await launcher.invoke('repair_instance', { id: instance.id }), 'done');
  expect(notes).toContain('store:1');
  expect(digest('sha1', await readFile(file))).toBe(version.sha1);
  expect(services.requests('cdn.korvane.invalid')).toHaveLength(1);
  expect(services.requests('api.modrinth.com')).toEqual([]);
});
