import { hostname } from 'node:os';
import { readdir, readFile, writeFile } from 'node:fs/promises';
import { gunzipSync } from 'node:zlib';
import { type Modrinth, modrinthFileUrl, modrinthId } from '../services/modrinth';
import { ReportService } from '../services/reports';
import { expect, type Launcher, Reply, type Services, test } from './rig';
import { installInstance } from './rig/instances';

const REPORTS_AT_ONCE = { Q7_REPORT_DELAY_MS: '0' };

/** Everything in the game's output that tells who and where the player is. */
function secretsOf(home: string) {
  return {
    home,
    nick: 'Kestrel7',
    host: `HOSTNAME=${hostname()}`,
    email: 'noor.vale@example.org',
    ip: '10.20.30.40',
    ip6: 'fe80::1234:5678:9abc:def0',
    token: 'aBcDeF0123456789aBcDeF0123456789zz',
    world: 'Hidden Vale',
    server: 'play.secret-realm.net',
  };
}

test('a crash report leaves only with consent, holds no private data, and goes as it was shown', async ({
  stoppedLauncher,
  services,
  desktop,
}) => {
  const service = new ReportService(services);
  const launcher = await stoppedLauncher.start({ env: REPORTS_AT_ONCE });
  await launcher.invoke('set_nick', { nick: 'Kestrel7' });
  const instance = await installInstance(launcher);
  const secret = secretsOf(desktop.path('home'));
  const orders = [
    `log INFO Setting user: ${secret.nick}`,
    `log INFO Loading ${secret.home}/.minecraft/options.txt with ${secret.host}`,
    `log INFO Contact ${secret.email} from ${secret.ip} or ${secret.ip6}`,
    `log INFO --accessToken ${secret.token}`,
    `log INFO Preparing level ServerLevel[${secret.world}]`,
    `log INFO Connecting to ${secret.server}, 25565`,
    `crash Lost ${secret.nick} in ${secret.world}`,
  ] as const;
  const crashed = () => instance.launch(...orders).then((job) => launcher.job(job, 'failed'));

  expect((await crashed()).error?.context.reason).toBe('gameCrashed');
  const { pending } = await launcher.event('q7-report', (event) => event.kind === 'ask');
  const preview = await launcher.invoke('report_preview', { id: pending! });
  for (const [what, value] of Object.entries(secret)) {
    expect(preview.json, what).not.toContain(value);
    expect(preview.log, what).not.toContain(value);
  }
  expect(preview.log).toContain('<player>');
  expect(preview.log).toContain('<world>');

  await launcher.reload();
  await launcher.click('Survival');
  await launcher.sees('Send a crash report?');
  await launcher.screenshotThemes('report-ask');
  await launcher.click('What is sent?');
  await launcher.sees('What the report holds');
  await launcher.screenshotThemes('report-preview');
  await launcher.press('Escape');
  expect(service.crashes).toEqual([]);

  await launcher.click('Send this one');
  await launcher.event('q7-report', (event) => event.kind === 'sent');
  expect(service.crashes).toHaveLength(1);
  const [sent] = service.crashes as [{ log_gz_b64: string }];
  const shown = JSON.parse(preview.json) as Record<string, unknown>;
  expect({ ...sent, log_gz_b64: shown.log_gz_b64 }).toEqual(shown);
  expect(gunzipSync(Buffer.from(sent.log_gz_b64, 'base64')).toString()).toBe(preview.log);
  await launcher.sees('Crash report sent. Reference: R-1');

  await crashed();
  await until(async () => (await launcher.events('q7-report')).filter((event) => event.kind === 'sent').length === 2);
  expect(service.crashes).toHaveLength(1);
  expect((await launcher.invoke('last_crash', { id: instance.id }))?.reportId).toBe('R-1');
});

async function until(condition: () => Promise<boolean>) {
  await expect.poll(condition, { timeout: 60_000 }).toBe(true);
}

test('a failed install on an instance that never crashed is asked about over every screen', async ({
  stoppedLauncher,
  services,
  modrinth,
}) => {
  const { service, launcher, instance } = await reportingFabric(stoppedLauncher, services);
  await failInstall(launcher, services, modrinth, instance.id);
  await launcher.event('q7-report', (event) => event.kind === 'ask');
  expect(await launcher.invoke('last_crash', { id: instance.id })).toBeNull();

  await launcher.sees('A report of a failed install in Survival is ready');
  await launcher.screenshotThemes('report-install-banner');
  await launcher.click('Survival');
  await launcher.sees('A report of a failed install in Survival is ready');
  await launcher.click({ name: 'Send this one', within: { css: '.report-banner' } });
  await launcher.event('q7-report', (event) => event.kind === 'sent');
  expect(service.crashes).toMatchObject([{ kind: 'install_fail', consent: 'once' }]);
  await launcher.seesNo({ css: '.report-banner' });
});

test('a failed install beside a crash: the crash card keeps asking about the crash, the banner about the install', async ({
  stoppedLauncher,
  services,
  modrinth,
}) => {
  const { service, launcher, instance } = await reportingFabric(stoppedLauncher, services);
  await launcher.job(await instance.launch('crash Out of luck'), 'failed');
  const { pending: crashReport } = await launcher.event('q7-report', (event) => event.kind === 'ask');
  await failInstall(launcher, services, modrinth, instance.id);
  await until(async () => (await launcher.invoke('report_pending')).length === 2);
  expect((await launcher.invoke('last_crash', { id: instance.id }))?.pendingReport).toBe(crashReport);

  await launcher.reload();
  await launcher.click('Survival');
  await launcher.sees('A report of a failed install in Survival is ready');
  await launcher.sees({ css: '.crash-panel', text: 'Send a crash report?' });
  await launcher.resize(900, 560);
  await launcher.evaluate(() => document.querySelector('.crash-panel')?.scrollIntoView({ behavior: 'instant' }));
  await launcher.screenshotThemes('report-crash-and-install');
  await launcher.click({ name: 'Send this one', within: { css: '.crash-panel' } });
  await launcher.sees('Crash report sent. Reference: R-1');
  expect(service.crashes).toMatchObject([{ kind: 'game_crash', consent: 'once' }]);
  await launcher.sees('A report of a failed install in Survival is ready');
});

/** A launcher that files reports at once, the report service that takes them, and a Fabric instance. */
async function reportingFabric(stoppedLauncher: Launcher, services: Services) {
  const service = new ReportService(services);
  const launcher = await stoppedLauncher.start({ env: REPORTS_AT_ONCE });
  return { service, launcher, instance: await installInstance(launcher, { loader: 'fabric' }) };
}

/** Installs a mod whose download arrives corrupted, so that the install fails for a cause that is reported. */
async function failInstall(launcher: Launcher, services: Services, modrinth: Modrinth, instance: string) {
  const lamps = modrinth.add({ slug: 'lamps' });
  services.corrupt(modrinthFileUrl(lamps));
  const install = launcher.invoke('install_content', { instance, project: modrinthId('lamps'), title: 'lamps' });
  expect((await launcher.job(await install, 'failed')).error?.code).toBe('hashMismatch');
}

test('the service has its way with every answer, across restarts', async ({ stoppedLauncher, services }) => {
  const service = new ReportService(services);
  const launcher = await stoppedLauncher.start({ env: REPORTS_AT_ONCE });
  await launcher.invoke('set_settings', { patch: { crashReports: 'always' } });
  const instance = await installInstance(launcher);
  const queued = () => launcher.invoke('report_status').then((status) => status.queued);

  service.answerCrash(new Reply(413), new Reply(500));
  await launcher.job(await instance.launch('crash First'), 'failed');
  await until(() => Promise.resolve(service.crashes.length === 2));
  expect(service.crashes[0]).toHaveProperty('log_gz_b64');
  expect(service.crashes[1]).not.toHaveProperty('log_gz_b64');
  expect(await queued()).toBe(1);
  const mend = services.down('korvane.invalid');
  await launcher.click({ name: 'Dismiss', within: { role: 'alert', text: 'Starting Survival' } });
  await launcher.click({ name: 'Settings', within: { role: 'navigation' } });
  await launcher.click('Send now');
  await launcher.sees("The report service can't be reached. Check your connection and try again.");
  mend();

  service.answerCrash(new Reply(429, { error: 'rate_limited', retry_after: 3600 }));
  await launcher.restart();
  await until(() => Promise.resolve(service.crashes.length === 3));
  await until(async () => (await launcher.invoke('report_status')).backoffUntil !== null);

  await launcher.restart();
  await launcher.click({ name: 'Settings', within: { role: 'navigation' } });
  await launcher.click('Send now');
  await launcher.sees('Too many reports were sent. Try again in 60 min.');
  expect(service.crashes).toHaveLength(3);
  expect(await queued()).toBe(1);

  await writeFile(launcher.path('reports', 'backoff'), '0');
  service.answerCrash(new Reply(400, { error: 'bad_field', field: 'mc' }));
  await launcher.invoke('report_send_now');
  await launcher.event('q7-report', (event) => event.kind === 'dropped');
  expect(await queued()).toBe(0);
  expect(await readFile(launcher.path('reports', 'backoff'), 'utf8')).toBe('0');

  await launcher.job(await instance.launch('crash Second'), 'failed');
  await launcher.event('q7-report', (event) => event.kind === 'sent');
  expect(service.crashes).toHaveLength(5);
  expect(service.crashes[4]).toMatchObject({ consent: 'always', kind: 'game_crash' });
});

test('a problem report with a picture of the window passes the proof of work', async ({ launcher, services }) => {
  const service = new ReportService(services);
  await launcher.invoke('set_nick', { nick: 'Kestrel7' });
  await launcher.reload();
  const focused = () => launcher.evaluate(() => document.activeElement?.ariaLabel ?? document.activeElement?.tagName);
  await launcher.click({ role: 'button', name: 'Help' });
  await launcher.click('Report a problem');
  await expect.poll(focused).toBe('TEXTAREA');
  await launcher.press('Escape');
  await expect.poll(focused).toBe('Help');

  await launcher.click({ role: 'button', name: 'Help' });
  await launcher.screenshotThemes('help-menu');
  await launcher.click('Report a problem');
  await launcher.sees('Tell us what went wrong');
  await launcher.type('What happened', 'The launcher froze after I pressed Play.');
  await launcher.screenshotThemes('report-form');
  await launcher.click('Send report');
  await launcher.sees('Your report has arrived under the reference P-1');
  await launcher.screenshotThemes('report-done');

  const [report] = service.problems;
  expect(report?.fields).toMatchObject({ category: 'other', source: 'launcher', os: 'linux' });
  expect(report?.fields.install_id).toMatch(/^[0-9a-f]{32}$/);
  const names = report?.files.map(({ name }) => name);
  expect(names).toEqual(['launcher-log.txt.gz', 'launcher-window.png']);
  expect(report?.files[1]?.bytes.subarray(1, 4).toString()).toBe('PNG');

  await launcher.press('Escape');
  await launcher.click('Settings');
  await launcher.sees('Crash reports');
  await launcher.evaluate(() => document.querySelector('[aria-label="Crash reports"]')?.scrollIntoView());
  await launcher.screenshotThemes('settings-privacy');
  await launcher.click('Notices');
  await launcher.screenshotThemes('about-notices');
});

test('a panic of the launcher becomes a report at the next start', async ({ stoppedLauncher, services }) => {
  const service = new ReportService(services);
  // The report sender waits as it does for a player, or it could file the panic in the run that had it.
  const launcher = await stoppedLauncher.start({ env: { Q7_TEST_PANIC_MS: '1' } });
  const panics = () =>
    readdir(launcher.path('reports')).then(
      (names) => names.filter((name) => name.startsWith('panic-')),
      () => [],
    );
  await until(async () => (await panics()).length === 1);

  await launcher.restart({ env: REPORTS_AT_ONCE });
  await until(async () => (await launcher.invoke('report_pending')).some((report) => report.instance === null));
  expect(await panics()).toEqual([]);
  await launcher.invoke('set_nick', { nick: 'Kestrel7' });
  await launcher.reload();
  await launcher.sees('A report of a launcher error is ready');
  await launcher.screenshotThemes('report-banner');
  // Closed, the banner stays away for the page's life, a change of language that rebuilds every screen included.
  await launcher.click({ name: 'Close', within: { css: '.report-banner' } });
  await launcher.click({ name: 'Settings', within: { role: 'navigation' } });
  await launcher.select({ role: 'combobox', name: 'Language' }, 'Deutsch');
  await launcher.select({ role: 'combobox', name: 'Sprache' }, 'English');
  await launcher.sees({ role: 'combobox', name: 'Language' });
  await launcher.seesNo('A report of a launcher error is ready');
  await launcher.reload();
  await launcher.click('Send this one');
  await launcher.event('q7-report', (event) => event.kind === 'sent');
  expect(service.crashes[0]).toMatchObject({ kind: 'launcher_error', consent: 'once' });
  expect(service.crashes[0]?.signature).toMatch(/^launcher panic \(version [^)]+\): Q7_TEST_PANIC_MS/);
  await launcher.seesNo('A report of a launcher error is ready');
});
