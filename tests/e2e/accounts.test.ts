import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { runTool } from '../services/cache';
import { KvnId } from '../services/kvn-id';
import { type Desktop, expect, Launcher, test, until } from './rig';
import { installInstance } from './rig/instances';
import { signIn, signInPage } from './rig/sign-in';

async function filesHolding(folder: string, secrets: string[]): Promise<string[]> {
  const entries = await readdir(folder, { recursive: true, withFileTypes: true });
  const holding = [];
  for (const file of entries.filter((entry) => entry.isFile()).map((entry) => join(entry.parentPath, entry.name))) {
    const bytes = await readFile(file).catch(() => Buffer.of());
    if (secrets.some((secret) => bytes.includes(secret))) holding.push(file);
  }
  return holding;
}

/** A real, unlocked keyring on the desktop's session bus. With nothing to prompt for a password, a lock is final. */
async function startKeyring(desktop: Desktop) {
  const run = async (tool: string, ...args: string[]) => (await runTool(tool, args, { env: desktop.env })).stdout;
  const ask = (method: string, ...args: string[]) =>
    run(
      'dbus-send',
      '--print-reply',
      '--dest=org.freedesktop.secrets',
      '/org/freedesktop/secrets',
      `org.freedesktop.Secret.Service.${method}`,
      ...args,
    );
  desktop.spawn(['sh', '-c', 'printf password | gnome-keyring-daemon --foreground --unlock --components=secrets']);
  await until('the keyring', async () => (await ask('ReadAlias', 'string:default')).includes('/collection/'));
  const daemons = () => desktop.processes().filter(({ name }) => name.startsWith('gnome-keyring'));
  return {
    /** Ends the keyring; its items stay in the home for the next one. */
    stop: async () => {
      for (const { pid } of daemons()) process.kill(pid, 'SIGTERM');
      await until('the end of the keyring', () => daemons().length === 0);
    },
    secrets: async () =>
      [
        ...(await run('secret-tool', 'search', '--all', 'service', 'Korvane Launcher')).matchAll(/^secret = (.*)$/gm),
      ].map((found) => found[1]),
    lock: () => ask('Lock', 'array:objpath:/org/freedesktop/secrets/collection/login'),
  };
}

test('a player signs in through the browser, and out again', async ({ launcher, services }) => {
  const kvnId = new KvnId(services);
  const startSignIn = () => signInPage(launcher, () => launcher.click('Sign in with KVN ID'));

  const mend = services.down('korvane.invalid');
  await launcher.click('Sign in with KVN ID');
  await launcher.sees("KVN ID can't be reached right now. You can still play under a guest name.");
  expect(await launcher.desktop.opened()).toEqual([]);
  mend();

  const shown = await startSignIn();
  // The link is there to copy for a player whose browser did not open.
  await launcher.sees({ text: shown.slice(0, 40), within: { role: 'dialog' } });
  await launcher.screenshotThemes('sign-in-wait');
  await launcher.click('Cancel');
  await launcher.seesNo({ role: 'dialog' });
  await kvnId.approve(await startSignIn(), { error: 'access_denied' });
  await launcher.sees('The sign-in was cancelled in the browser');

  const page = await startSignIn();
  expect((await kvnId.approve(page, { state: 'forged' })).status).toBe(400);
  expect(await (await kvnId.approve(page)).text()).toContain("You're signed in");
  await expect.poll(() => launcher.invoke('list_instances')).toHaveLength(1);
  const [exchange] = services.requests('app_token');
  expect(exchange?.headers['user-agent']).toMatch(/^KorvaneLauncher\/.* \(q7-auth; linux\)$/);
  expect(exchange?.body.toString()).toMatch(/"device_name":"Korvane Launcher on .* \(Linux\)"/);

  await launcher.click({ role: 'button', text: 'NoorVale' });
  await launcher.sees('encrypted file');
  await launcher.click('Sign out');
  await launcher.click({ name: 'Sign out', within: { role: 'dialog', text: 'Sign out of NoorVale?' } });
  await launcher.sees('What should we call you?');
  expect(kvnId.refreshTokens.size).toBe(0);
  expect((await launcher.invoke('accounts_list')).accounts).toEqual([]);
});

test('a KVN ID plays with its session, or offline without one', async ({ launcher, services }) => {
  const kvnId = new KvnId(services);
  const instance = await installInstance(launcher);
  const id = await signIn(launcher, kvnId);
  const play = async () => {
    const { notes } = await launcher.job(await instance.launch('exit 0'), 'exited');
    return { notes, ...(await instance.game.report())?.options };
  };

  await launcher.restart();
  await until('the check at start-up', () => launcher.program.stderr.includes('uid 4711: session ok'));
  kvnId.accessTokens.clear();
  kvnId.profile.name = 'Renamed';
  expect(await play()).toMatchObject({ username: 'Renamed', uuid: kvnId.profile.uuid });
  expect(services.requests('app_refresh')).toHaveLength(2);
  expect(await filesHolding(launcher.path(), kvnId.issued)).toEqual([]);

  const mend = services.down('korvane.invalid');
  expect(await play()).toMatchObject({ username: 'Renamed', accessToken: '0' });
  await launcher.sees('Playing offline');
  mend();

  kvnId.accessTokens.clear();
  kvnId.refreshTokens.clear();
  await play();
  await launcher.sees('You were signed out of KVN ID');
  expect((await launcher.invoke('accounts_list')).accounts).toContainEqual(
    expect.objectContaining({ id, signedOut: true }),
  );
});

test('sign-ins are kept in the keyring when the desktop has one', async ({ stoppedLauncher, desktop, services }) => {
  const kvnId = new KvnId(services);
  const keyring = await startKeyring(desktop);
  const launcher = await stoppedLauncher.start({ env: { Q7_HOME: desktop.path('home/.local/share/KVNLauncher') } });
  expect(await launcher.invoke('accounts_list')).toMatchObject({ secretBackend: 'secretService' });

  await launcher.invoke('account_remove', { id: await signIn(launcher, kvnId) });
  expect(kvnId.refreshTokens.size).toBe(0);
  expect(await keyring.secrets()).toEqual([]);

  await signIn(launcher, kvnId);
  await launcher.restart({ env: { Q7_HOME: desktop.path('portable') } });
  const id = await signIn(launcher, kvnId);
  await launcher.restart();
  await until('the check at start-up', () => launcher.program.stderr.includes('session ok'));
  expect(new Set(await keyring.secrets())).toEqual(kvnId.refreshTokens);
  expect(await filesHolding(desktop.path(), kvnId.issued)).toEqual([]);

  expect((await launcher.run('--q7-uninstall-cleanup')).exitCode).toBe(0);
  expect(await keyring.secrets()).toEqual([[...kvnId.refreshTokens].at(-1)]);

  await keyring.lock();
  await launcher.restart();
  await until('the check at start-up', () => launcher.program.stderr.includes('uid 4711: keyring'));
  expect((await launcher.rejection('account_remove', { id })).context.reason).toBe('keyring');
  expect((await launcher.invoke('accounts_list')).accounts).toMatchObject([{ id, signedOut: false }]);
});

test('a sign-in outlasts a keyring that comes and goes', async ({ stoppedLauncher, desktop, services }) => {
  const kvnId = new KvnId(services);
  const home = desktop.path('home/.local/share/KVNLauncher');
  const launcher = await stoppedLauncher.start({ env: { Q7_HOME: home } });
  expect(await launcher.invoke('accounts_list')).toMatchObject({
    secretBackend: 'encryptedFile',
    secretFallback: 'noKeyring',
  });
  const id = await signIn(launcher, kvnId);
  const startsSignedIn = async (check: string) => {
    await launcher.restart();
    await until('the check at start-up', () => launcher.program.stderr.includes(`uid 4711: ${check}`));
    expect((await launcher.invoke('accounts_list')).accounts).toMatchObject([{ id, signedOut: false }]);
  };

  const keyring = await startKeyring(desktop);
  await startsSignedIn('session ok');
  expect(new Set(await keyring.secrets())).toEqual(kvnId.refreshTokens);
  expect(await filesHolding(home, kvnId.issued)).toEqual([]);

  await keyring.stop();
  await startsSignedIn('keyring');
  const back = await startKeyring(desktop);
  await startsSignedIn('session ok');
  expect(new Set(await back.secrets())).toEqual(kvnId.refreshTokens);
});

test('a host whose certificate is not trusted gets no request', async ({ stoppedLauncher, services }) => {
  new KvnId(services);
  const launcher = await stoppedLauncher.start({ env: { SSL_CERT_FILE: undefined } });
  const { context } = await launcher.rejection('q7id_login');
  expect(context.reason).toBe('offline');
  expect(context.detail).toContain('certificate');
  expect(await launcher.desktop.opened()).toEqual([]);
  expect(services.requests()).toEqual([]);
});

test('two launchers that add guests lose none', async ({ launcher, desktop }) => {
  const second = await new Launcher(desktop).start({ env: { Q7_MULTI_INSTANCE: '1' } });
  const addGuests = (page: Launcher, stem: string) =>
    Promise.all(Array.from({ length: 15 }, (_, n) => page.invoke('account_add_guest', { nick: `${stem}${n}` })));

  await Promise.all([addGuests(launcher, 'first'), addGuests(second, 'second')]);
  expect((await launcher.invoke('accounts_list')).accounts).toHaveLength(30);
});
