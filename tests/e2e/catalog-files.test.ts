import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { expect, test } from './rig';
import { createInstance } from './rig/instances';

test('a schematic and a model from the catalog go where their mods read them, once confirmed', async ({
  launcher,
  catalog,
  services,
}) => {
  catalog.entry('schematics', {
    slug: 'castle',
    type: 'schematic',
    title: 'Castle',
    action: 'schematic.drop',
    data: { needs: ['worldedit'] },
    files: [{ name: 'castle.schem', bytes: Buffer.from('the castle') }],
  });
  catalog.entry('schematics', {
    slug: 'fox',
    type: 'model',
    title: 'Fox Model',
    action: 'model.install',
    data: { target: 'config/models/custom', needs: ['modelmod'], reload_hint: 'Press F3+T in the game.' },
    files: [
      { name: 'fox.ysm', bytes: Buffer.from('a fox'), primary: true },
      { name: 'fox-hd.ysm', bytes: Buffer.from('a sharper fox') },
    ],
  });
  await createInstance(launcher, { name: 'Creative', loader: 'fabric' });
  const instance = await createInstance(launcher, { loader: 'fabric' });
  const mine = instance.path('config/worldedit/schematics/castle.schem');
  mkdirSync(dirname(mine), { recursive: true });
  writeFileSync(mine, 'my own castle');

  await launcher.run('q7mc://v1/schematic.drop?id=www:castle');
  await launcher.sees('castle.schem will be put into config/worldedit/schematics of Survival.');
  await launcher.sees('It is meant for worldedit, which this instance does not have.');
  await launcher.screenshotThemes('link-schematic');
  await launcher.click({ role: 'checkbox' });
  await launcher.click({ name: 'Add schematic', within: { role: 'dialog' } });
  await launcher.seesNo({ role: 'dialog' });
  await launcher.sees('Your own castle.schem stays as it was; this schematic was saved as castle (2).schem.');
  await launcher.screenshotThemes('schematic-kept');
  expect(readFileSync(mine, 'utf8')).toBe('my own castle');
  expect(readFileSync(instance.path('config/worldedit/schematics/castle (2).schem'), 'utf8')).toBe('the castle');

  await launcher.run('q7mc://v1/model.install?id=www:fox');
  await launcher.sees('fox.ysm will be put into config/models/custom of Survival.');
  await launcher.sees('It needs modelmod, which this instance does not have.');
  await launcher.sees('Press F3+T in the game.');
  await launcher.screenshotThemes('link-model');
  // A plan that cannot be read says so, and leaves nothing to confirm until it is read.
  const mend = services.down('korvane.invalid');
  await launcher.select({ role: 'combobox', name: 'Instance' }, 'Creative');
  await launcher.sees({ name: 'Retry', within: { role: 'alert', within: { role: 'dialog' } } });
  await launcher.seesNo({ name: 'Add model', within: { role: 'dialog' } });
  mend();
  await launcher.click({ name: 'Retry', within: { role: 'dialog' } });
  await launcher.sees('fox.ysm will be put into config/models/custom of Creative.');
  await launcher.select({ role: 'combobox', name: 'Instance' }, 'Survival');
  await launcher.select({ role: 'combobox', name: 'File' }, 'fox-hd.ysm · 13 B');
  await launcher.sees('fox-hd.ysm will be put into config/models/custom of Survival.');
  await launcher.click({ name: 'Add model', within: { role: 'dialog' } });
  await launcher.sees('Fox Model added');
  expect(readFileSync(instance.path('config/models/custom/fox-hd.ysm'), 'utf8')).toBe('a sharper fox');
});
