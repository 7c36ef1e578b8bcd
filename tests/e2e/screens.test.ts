import { expect, type Launcher, test } from './rig';
import { createInstance } from './rig/instances';

const dialog = { role: 'dialog' };
const focused = (launcher: Launcher) =>
  launcher.evaluate(() => document.activeElement?.ariaLabel ?? document.activeElement?.textContent);

test('an instance is changed, duplicated and deleted from its screen', async ({ launcher }) => {
  const { id } = await createInstance(launcher, { name: 'Survival' });
  const stored = () => launcher.invoke('get_instance', { id });
  await launcher.click({ name: 'Survival', within: { css: 'article' } });
  await launcher.click({ role: 'tab', name: 'Logs' });
  await launcher.sees('No log lines to show');
  await launcher.press('ArrowRight');

  await launcher.type({ role: 'textbox', name: 'Name' }, ' ');
  await launcher.click('Save');
  await launcher.sees('Instance names must be 1–64 characters long.');
  await launcher.screenshotThemes('instance-settings');
  await launcher.type({ role: 'textbox', name: 'Name' }, 'Hardcore');
  await launcher.select({ role: 'combobox', name: 'Java' }, 'Java 17');
  await launcher.click('Custom size');
  await launcher.click('Save');
  await launcher.sees({ role: 'heading', name: 'Hardcore' });
  expect(await stored()).toMatchObject({ java: { kind: 'major', value: 17 }, window: [854, 480] });

  await launcher.click('Default size');
  await launcher.click('Save');
  await expect.poll(stored).toMatchObject({ name: 'Hardcore', window: null });
  await launcher.click({ role: 'switch', name: 'Resource packs' });
  await launcher.sees('No other instance shares this yet');

  await launcher.click('Duplicate');
  await launcher.sees({ role: 'heading', name: 'Hardcore (copy)' });
  await launcher.click('Delete');
  await launcher.sees(dialog);
  expect(await focused(launcher)).toBe('Cancel');
  await launcher.press('Shift', 'Tab');
  await expect.poll(() => focused(launcher)).toBe('Close');
  await launcher.press('Escape');
  await expect.poll(() => focused(launcher)).toBe('Delete');

  await launcher.click('Delete');
  await launcher.click({ name: 'Delete instance', within: dialog });
  await launcher.sees('1 instance');
  await launcher.type('Filter by name', 'copy');
  await launcher.sees('No instance matches “copy”');
});

test("a vendor's build of the Java that the game needs is chosen, and a vendor that is not offered stays chosen", async ({
  launcher,
  services,
}) => {
  const asked: string[] = [];
  services.route('GET https://api.adoptium.net/v3/assets/latest/:major/hotspot', (request, { major = '' }) => {
    asked.push(major);
    const name = `OpenJDK${major}U-jre_x64_linux_hotspot.tar.gz`;
    const link = `https://github.com/adoptium/temurin${major}-binaries/releases/download/jdk/${name}`;
    const binary = { package: { checksum: 'ab'.repeat(32), link, name, size: 9 } };
    return request.url.searchParams.get('image_type') === 'jre'
      ? [{ binary, version: { openjdk_version: `${major}.0.1+9` } }]
      : [];
  });
  const { id } = await createInstance(launcher, { name: 'Survival' });
  await launcher.click({ name: 'Survival', within: { css: 'article' } });
  await launcher.click({ role: 'tab', name: 'Settings' });
  await launcher.select({ role: 'combobox', name: 'Java' }, 'Java from Eclipse Temurin');
  await launcher.click('Save');
  await expect
    .poll(() => launcher.invoke('get_instance', { id }))
    .toMatchObject({ java: { kind: 'vendor', value: 'adoptium' } });
  expect(asked).toContain('21');

  await launcher.invoke('update_instance', { id, patch: { java: { kind: 'vendor', value: 'zulu' } } });
  await launcher.reload();
  await launcher.click({ name: 'Survival', within: { css: 'article' } });
  await launcher.click({ role: 'tab', name: 'Settings' });
  const java = () =>
    launcher.evaluate(() => {
      const select = document.querySelector<HTMLSelectElement>('select[aria-label="Java"]');
      return select?.selectedOptions[0]?.textContent;
    });
  await expect.poll(java).toBe('Java from zulu');
  await launcher.type({ role: 'textbox', name: 'Name' }, 'Zulu');
  await launcher.click('Save');
  await launcher.sees({ role: 'heading', name: 'Zulu' });
  expect(await launcher.invoke('get_instance', { id })).toMatchObject({ java: { kind: 'vendor', value: 'zulu' } });
});

test('guests are added, bound to an instance and removed', async ({ launcher }) => {
  await createInstance(launcher, { name: 'Survival' });
  const account = (text: string) => ({ name: 'Accounts', role: 'button', text });
  await launcher.click(account('Steve'));
  await launcher.click('Add a guest name');
  await launcher.type('Player name', 'no\n');
  await launcher.sees('Player names use 3–16 letters');
  await launcher.type('Player name', 'Alex\n');
  await launcher.sees(account('Alex'));

  await launcher.click({ name: 'Survival', within: { css: 'article' } });
  await launcher.click({ role: 'tab', name: 'Settings' });
  await launcher.select({ role: 'combobox', name: 'Play as' }, 'Steve · Guest');
  await launcher.sees(account('Steve Guest · this instance'));

  await launcher.click(account('Steve'));
  await launcher.click({ name: 'Remove', within: { css: '.account-row', text: 'Steve' } });
  await launcher.click({ name: 'Remove', within: { ...dialog, name: 'Remove Steve?' } });
  await launcher.sees(account('Alex'));
  await launcher.press('Escape');

  await launcher.click({ name: 'Settings', within: { role: 'navigation' } });
  await launcher.click({ role: 'switch', name: 'Automatic' });
  await launcher.sees({ role: 'slider' });
  await launcher.type({ role: 'textbox', name: 'Player name' }, 'Robin\n');
  await launcher.sees(account('Robin'));
  const settings = await launcher.invoke('get_settings');
  expect(settings.nick).toBe('Robin');
  expect(settings.defaultMemoryMb).toBeGreaterThan(0);
});
