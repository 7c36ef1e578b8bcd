import { chmod, readFile, writeFile } from 'node:fs/promises';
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
  expect(notes.filter((note) => note.startsWith('warn:'))).toEqual([]);
  for (const instance of [first, second]) {
    expect(digest('sha1', await readFile(file(instance)))).toBe(version.sha1);
  }
  expect(services.requests('cdn.modrinth.com')).toHaveLength(1);

  const again = await launcher.job(await launcher.invoke('repair_instance', { id: first.id }), 'done');
  expect(again.notes).toEqual([expect.stringMatching(/^checked:\d+$/), 'fixed:0', 'store:0']);
});
