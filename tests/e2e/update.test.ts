import { execFileSync } from 'node:child_process';
import { copyFile, mkdir, readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { minisign, Updates } from '../services/updates';
import { buildDir, type Desktop, digest, expect, test, until } from './rig';

/** Makes the folder read-only for root too, or gives false where this machine does not let us. */
function readOnly(folder: string): boolean {
  try {
    execFileSync('mount', ['--bind', '-o', 'ro', folder, folder], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

const secretKey = join(buildDir, 'update-test-key', 'key.sec');
const testKeyProgram = join(buildDir, 'korvane-launcher-test-key');
/** Bucket 10 of the roll-out. */
const installId = `0000000a${'0'.repeat(24)}`;

/** A launcher that knows the test key, installed as a player's would be, and the digest of its file. */
async function installLauncher(desktop: Desktop) {
  const folder = desktop.path('opt', 'korvane');
  const installed = join(folder, 'korvane-launcher');
  await mkdir(folder, { recursive: true });
  await copyFile(testKeyProgram, installed);
  return { folder, installed, before: digest('sha1', await readFile(installed)) };
}

test('an update signed with the real minisign replaces the executable and restarts it, one flipped byte changes nothing', async ({
  stoppedLauncher: launcher,
  desktop,
  services,
}) => {
  const { folder, installed, before } = await installLauncher(desktop);
  await desktop.write(launcher.path('install-id'), `${installId}\n`);

  // The package is another build of the launcher, so that its arrival shows in the file.
  const newer = await readFile(join(buildDir, 'korvane-launcher'));
  const signature = minisign(newer, secretKey);
  const updates = new Updates(services);
  const publish = (rollout: number | undefined, bytes = newer, sig = signature) =>
    updates.publish('beta', { version: '9.0.0', package: bytes, signature: sig, rollout, notes: 'Faster starts.' });

  publish(10);
  await launcher.start({ executable: installed, env: { Q7_UPDATE_DELAY_MS: '0' } });
  // The automatic check, which may end before the page listens.
  const automatic = await until('the automatic check', () => launcher.invoke('last_app_update'));
  expect(automatic).toMatchObject({ state: 'notYet', bucket: 10, rollout: 10, channel: 'beta' });
  for (const [rollout, state] of [
    [0, 'paused'],
    [250, 'available'],
    [undefined, 'available'],
    [11, 'available'],
  ] as const) {
    publish(rollout);
    expect(await launcher.invoke('check_app_update'), `rollout ${rollout}`).toMatchObject({
      state,
      latest: '9.0.0',
      rollout: rollout ?? 100,
      notes: 'Faster starts.',
    });
  }
  await launcher.invoke('set_nick', { nick: 'Steve' });
  await launcher.reload();
  await launcher.sees('Version 9.0.0 is here');
  await launcher.click({ name: 'Settings', within: { role: 'navigation' } });
  await launcher.sees('Version 9.0.0 is ready to install.');
  await launcher.screenshotThemes('update-banner');
  // Put off, the banner stays away for the page's life, a change of language that rebuilds every screen included.
  await launcher.click({ name: 'Later', within: { css: '.update-banner' } });
  await launcher.select({ role: 'combobox', name: 'Language' }, 'Deutsch');
  await launcher.sees({ role: 'combobox', name: 'Sprache' });
  await launcher.seesNo('Version 9.0.0 ist da');
  await launcher.screenshotThemes('update-banner-put-off');
  await launcher.select({ role: 'combobox', name: 'Sprache' }, 'English');
  await launcher.sees({ role: 'combobox', name: 'Language' });
  await launcher.seesNo('Version 9.0.0 is here');

  const flipped = Buffer.from(newer);
  flipped[flipped.length >> 1]! ^= 1;
  publish(100, flipped);
  await launcher.invoke('check_app_update');
  const refused = await launcher.job(await launcher.invoke('install_app_update'), 'failed');
  expect(refused.error).toMatchObject({ code: 'hashMismatch', context: { reason: 'updateSignature' } });
  expect(digest('sha1', await readFile(installed))).toBe(before);

  publish(100);
  const mend = services.fail('korvane-launcher-9.0.0', 503);
  await launcher.invoke('check_app_update');
  const unreachable = await launcher.job(await launcher.invoke('install_app_update'), 'failed');
  expect(unreachable.error?.code).toBe('http');
  expect(await readdir(folder)).toEqual(['korvane-launcher']);

  mend();
  if (readOnly(folder)) {
    try {
      await launcher.invoke('check_app_update');
      const unwritable = await launcher.job(await launcher.invoke('install_app_update'), 'failed');
      expect(unwritable.error?.context.reason).toBe('updateInstall');
    } finally {
      execFileSync('umount', [folder]);
    }
  }
  expect(digest('sha1', await readFile(installed))).toBe(before);

  // A launcher killed in the middle of the download leaves its part file there, which the next start takes away.
  const release = services.hold('korvane-launcher-9.0.0');
  await launcher.invoke('check_app_update');
  await launcher.invoke('install_app_update');
  await until('the part file', async () => (await readdir(folder)).length > 1);
  await launcher.kill();
  release();
  await launcher.start({ executable: installed, env: { Q7_UPDATE_DELAY_MS: '0' } });
  await until('the part file to go', async () => (await readdir(folder)).length === 1);
  expect(digest('sha1', await readFile(installed))).toBe(before);

  // Signatures also come in Base64, as some services keep them, and may name the release that they were made for.
  publish(100, newer, Buffer.from(minisign(newer, secretKey, 'version:9.0.0')).toString('base64'));
  await launcher.invoke('check_app_update');
  // The launcher restarts as soon as the job is done, which may be before even the command's answer is read.
  const install = launcher.invoke('install_app_update').catch((error: unknown) => {
    if (launcher.program.exitCode === undefined) throw error;
  });
  await Promise.all([install, launcher.program.ended()]);
  await launcher.attach();
  expect(digest('sha1', await readFile(installed))).toBe(digest('sha1', newer));
  expect(await readdir(folder)).toEqual(['korvane-launcher']);
});

test('an update installs only over https, as the release that it was signed for, and as a program for this processor', async ({
  stoppedLauncher: launcher,
  desktop,
  services,
}) => {
  const { folder, installed, before } = await installLauncher(desktop);
  const newer = await readFile(join(buildDir, 'korvane-launcher'));
  // The same launcher marked for another processor: x86-64 and ARM64 are 62 and 183 in an ELF header.
  const foreign = Buffer.from(newer);
  foreign.writeUInt16LE(foreign.readUInt16LE(18) === 62 ? 183 : 62, 18);
  const updates = new Updates(services);
  await launcher.start({ executable: installed });

  updates.publish('beta', {
    version: '9.0.0',
    package: newer,
    signature: minisign(newer, secretKey),
    url: 'http://dl.korvane.invalid/beta/korvane-launcher-9.0.0',
  });
  expect(await launcher.invoke('check_app_update')).toMatchObject({
    state: 'error',
    error: 'the update package must come over https: http://dl.korvane.invalid/beta/korvane-launcher-9.0.0',
  });
  expect((await launcher.rejection('install_app_update')).code).toBe('notFound');

  for (const [what, bytes, comment, reason] of [
    ['signed as an older release', newer, 'timestamp:1764547200\tfile:korvane-launcher-0.1.0', 'updateSignature'],
    ['signed as another release', newer, 'version:9.0.1', 'updateSignature'],
    ['for another processor', foreign, 'version:9.0.0', 'updateInstall'],
  ] as const) {
    updates.publish('beta', { version: '9.0.0', package: bytes, signature: minisign(bytes, secretKey, comment) });
    expect((await launcher.invoke('check_app_update')).state, what).toBe('available');
    const refused = await launcher.job(await launcher.invoke('install_app_update'), 'failed');
    expect(refused.error?.context.reason, what).toBe(reason);
    expect(digest('sha1', await readFile(installed)), what).toBe(before);
    expect(await readdir(folder), what).toEqual(['korvane-launcher']);
  }
});

test('a build without a key installs no update', async ({ stoppedLauncher: launcher, services }) => {
  const newer = await readFile(join(buildDir, 'korvane-launcher'));
  new Updates(services).publish('beta', { version: '9.0.0', package: newer, signature: minisign(newer, secretKey) });
  await launcher.start({ env: { Q7_UPDATE_DELAY_MS: '0' } });
  expect((await launcher.invoke('check_app_update')).state).toBe('available');
  const refused = await launcher.job(await launcher.invoke('install_app_update'), 'failed');
  expect(refused.error?.context.reason).toBe('updateSignature');
  expect((await launcher.rejection('install_app_update')).message).toBe(
    'no update to install — check for updates first',
  );
});

test('an update endpoint that is not https is refused before anything is fetched', async ({
  stoppedLauncher: launcher,
  services,
}) => {
  await launcher.start({ env: { Q7_UPDATE_ENDPOINT: 'http://dl.korvane.invalid/{channel}/latest.json' } });
  expect(await launcher.invoke('check_app_update')).toMatchObject({
    state: 'error',
    error: 'update endpoints must use https: http://dl.korvane.invalid/beta/latest.json',
  });
  await launcher.invoke('set_nick', { nick: 'Steve' });
  await launcher.reload();
  await launcher.click({ name: 'Settings', within: { role: 'navigation' } });
  await launcher.sees(
    "The update service couldn't be reached. — update endpoints must use https: http://dl.korvane.invalid/beta/latest.json",
  );
  await launcher.evaluate(() =>
    document.querySelector('[aria-label="Launcher version"]')?.scrollIntoView({ block: 'center' }),
  );
  await launcher.screenshotThemes('update-check-error');
  expect(services.requests('latest.json')).toEqual([]);
});
