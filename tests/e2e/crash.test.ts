import { gameClasses } from '../game/build';
import { mkdir, readFile, stat, utimes, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { jsonOf, Reply } from '../services/http';
import { latestRelease } from '../services/mojang';
import { expect, modJar, test, until, zip } from './rig';
import type { Launcher } from './rig';
import { createInstance } from './rig/instances';

/** A Java agent whose class is of a later Java than the one that runs the game: the loader's, which a game without
 *  a loader lacks. */
async function tooNewAgent(classVersion: number): Promise<Buffer> {
  const loader = Buffer.from((await gameClasses()).loader['standin/Loader.class']!);
  loader.writeUInt16BE(classVersion, 6);
  const manifest = 'Manifest-Version: 1.0\nPremain-Class: standin.Loader\n';
  return zip({ 'META-INF/MANIFEST.MF': manifest, 'standin/Loader.class': loader });
}

/** Pictures the crash panel in the smallest window. It stands under the content list, which here says that there are
 *  no mods. */
async function pictureCrashPanel(launcher: Launcher, name: string): Promise<void> {
  await launcher.resize(900, 560);
  await launcher.evaluate(() => document.querySelector('.crash-panel')?.scrollIntoView({ block: 'end' }));
  await launcher.screenshotThemes(name);
}

test('the real JVM is told why it would not start, and the cause is shown', async ({ launcher, desktop }) => {
  const instance = await createInstance(launcher);
  const agent = desktop.path('agent.jar');
  await desktop.write(agent, await tooNewAgent(66));
  const keep = '-Dkept=1';
  const cases = [
    { jvmArgs: `${keep} -XX:+UseFastFoo`, rule: 'jvm.unrecognized_option', fixed: { jvmArgs: [keep] } },
    { jvmArgs: `${keep} -XX:+UseSerialGC -XX:+UseParallelGC`, rule: 'jvm.gc_conflict', fixed: { jvmArgs: [keep] } },
    { jvmArgs: `${keep} -Xss1k`, rule: 'jvm.stack_too_small', fixed: { jvmArgs: [keep] } },
    { jvmArgs: `-javaagent:${agent}`, rule: 'java.class_version', fixed: { java: { kind: 'major', value: 22 } } },
    {
      jvmArgs: keep,
      memoryMb: 1024,
      orders: ['exhaust-heap' as const],
      rule: 'jvm.heap_oom',
      fixed: { memoryMb: 4096 },
    },
  ];
  for (const { jvmArgs, memoryMb, orders = [], rule, fixed } of cases) {
    await launcher.invoke('update_instance', { id: instance.id, patch: { jvmArgs, memoryMb, java: { kind: 'auto' } } });
    const { error } = await launcher.job(await instance.launch(...orders), 'failed');
    expect(error?.context, jvmArgs).toMatchObject({ reason: 'gameCrashed', rule });
    expect((await launcher.invoke('last_crash', { id: instance.id }))?.diagnosis?.ruleId).toBe(rule);

    const { notes } = await launcher.job(await launcher.invoke('fix_last_crash', { id: instance.id }), 'done');
    expect(notes[0], rule).toMatch(/^fix:/);
    expect(await launcher.invoke('get_instance', { id: instance.id }), rule).toMatchObject(fixed);
    const { fixed: changes } = (await launcher.invoke('last_crash', { id: instance.id }))!;
    expect(changes).toBe(
      notes
        .slice(1)
        .map((note) => note.replace(/^change:/, ''))
        .join(', '),
    );
  }

  await launcher.reload();
  await launcher.click('Survival');
  await launcher.sees('The fix was applied');
  await launcher.sees('Set the memory to 4096');
  await launcher.seesNo('Find the broken mod');
  await pictureCrashPanel(launcher, 'crash-panel');
  await launcher.click({ name: 'Dismiss', within: { css: '.crash-panel' } });

  await launcher.seesNo('The fix was applied');
  expect(await launcher.invoke('last_crash', { id: instance.id })).toBeNull();
});

test('an unknown Java option from the environment is named, and the instance keeps its own', async ({ launcher }) => {
  await launcher.restart({ env: { _JAVA_OPTIONS: '-XX:+UseFastFoo' } });
  const instance = await createInstance(launcher);
  await launcher.invoke('update_instance', { id: instance.id, patch: { jvmArgs: '-Dkept=1' } });
  const { error } = await launcher.job(await instance.launch(), 'failed');
  expect(error?.context).toMatchObject({ reason: 'gameCrashed', rule: 'jvm.unrecognized_option' });

  const { notes } = await launcher.job(await launcher.invoke('fix_last_crash', { id: instance.id }), 'done');
  expect(notes).toEqual(['fix:remove_jvm_arg', 'change:jvmArgEnv:_JAVA_OPTIONS', 'advice']);
  expect(await launcher.invoke('get_instance', { id: instance.id })).toMatchObject({ jvmArgs: ['-Dkept=1'] });

  await launcher.reload();
  await launcher.click('Survival');
  await launcher.sees('This one needs your help to fix');
  await launcher.sees('comes from the environment variable _JAVA_OPTIONS');
  await pictureCrashPanel(launcher, 'crash-panel-advice');
});

test('a damaged library is explained without a word left to fill in', async ({ launcher }) => {
  const instance = await createInstance(launcher);
  const job = await instance.launch('stderr java.util.zip.ZipException: invalid LOC header (bad signature)', 'exit 1');
  const { error } = await launcher.job(job, 'failed');
  expect(error?.context).toMatchObject({ reason: 'gameCrashed', rule: 'game.corrupt_library' });

  await launcher.reload();
  await launcher.click('Survival');
  await launcher.sees('A library of the game is damaged. Repair checks every file');
  const explained = await launcher.texts({ css: '.crash-panel p' });
  expect(explained.join(' ')).not.toMatch(/[{}]/);
  await launcher.evaluate(() => document.querySelector('.crash-panel')?.scrollIntoView());
  await launcher.screenshotThemes('crash-panel-library');
});

test('a mod that the log says is missing is installed from the catalog by the fix', async ({ launcher, modrinth }) => {
  modrinth.add({ slug: 'wicks' });
  const instance = await createInstance(launcher, { loader: 'fabric' });
  await launcher.job(await launcher.invoke('install_instance', { id: instance.id }));
  await mkdir(instance.path('mods'), { recursive: true });
  const missing = "Mod 'Lamps' (lamps) 1.0.0 requires any version of mod 'Wicks' (wicks), which is missing!";
  await writeFile(instance.path('mods', 'lamps.jar'), modJar({ id: 'lamps', orders: [`stdout ${missing}`, 'exit 1'] }));
  await launcher.reload();
  await launcher.click('Survival');
  await launcher.click({ name: 'PLAY', within: { css: '.play-bar' } });
  const inPanel = (name: string) => ({ name, within: { css: '.crash-panel' } });
  await launcher.sees(inPanel('Find the broken mod'));
  const [launch] = (await launcher.invoke('list_tasks')).filter(({ kind }) => kind === 'launch');
  expect(launch?.error?.context).toMatchObject({ rule: 'fabric.missing_dep' });
  // The panel tells of the crash where it happened, so no toast repeats it over the panel.
  await launcher.seesNo('Survival crashed');
  await launcher.screenshotThemes('crash-panel-diagnosed');
  await launcher.click(inPanel('Help with this crash'));
  await expect
    .poll(() => launcher.desktop.opened())
    .toContainEqual(expect.stringMatching(/\/help\/crash-fabric-missing-dep\/$/));
  await launcher.click(inPanel('Report a problem'));
  await launcher.sees('About Survival.');
  await launcher.press('Escape');
  await launcher.click('Fix it');
  await launcher.sees('The fix was applied');
  const [fix] = (await launcher.invoke('list_tasks')).filter(({ kind }) => kind === 'fix');
  expect(fix?.notes[0]).toBe('fix:install_dep');
  expect(fix?.notes.slice(1).every((note) => note.startsWith('change:installed:mods/'))).toBe(true);
  expect((await launcher.invoke('content_rows', { id: instance.id })).map(({ slug }) => slug)).toContain('wicks');
});

test('a crash that a downloaded rule knows shows what helped others', async ({ launcher }) => {
  const rule = {
    id: 'crashkv.boom',
    match: ['Boom (?P<x>\\d+)'],
    explain: {},
    title: 'Lamps explode on start',
    family: 'mods',
    url: 'https://help.korvane.invalid/lamps',
    steps: ['Update **Lamps** to 2.0', 'Remove `lamps.cfg` from the config folder', 'Start again', 'Ask', 'Fifth'],
  };
  await mkdir(launcher.path('meta', 'diag'), { recursive: true });
  await writeFile(
    launcher.path('meta', 'diag', 'crashkv.json'),
    JSON.stringify({ version: 1, mode: 'append', rules: [rule] }),
  );
  const instance = await createInstance(launcher, { loader: 'fabric' });
  await launcher.job(await launcher.invoke('install_instance', { id: instance.id }));
  await mkdir(instance.path('mods'), { recursive: true });
  await writeFile(instance.path('mods', 'lamps.jar'), modJar({ id: 'lamps', orders: ['crash Boom 42'] }));
  await launcher.job(await instance.launch(), 'failed');
  expect((await launcher.invoke('last_crash', { id: instance.id }))?.similar).toMatchObject({ source: 'local' });

  await launcher.reload();
  await launcher.click('Survival');
  await launcher.sees('Lamps explode on start');
  await launcher.seesNo('Fifth');
  await launcher.sees({ name: 'Find the broken mod', within: { css: '.crash-panel' } });
  await launcher.screenshotThemes('crash-similar');
  await launcher.click('Read more');
  await expect.poll(() => launcher.desktop.opened()).toContain(rule.url);
  await launcher.click('Help with this crash');
  await expect
    .poll(() => launcher.desktop.opened())
    .toContainEqual(expect.stringMatching(/\/help\/the-game-crashed\/$/));
});

/** A crash of a mod that no rule knows, whose message names the player Wren. */
async function unknownCrash(launcher: Launcher) {
  await launcher.invoke('set_nick', { nick: 'Wren' });
  const instance = await createInstance(launcher, { loader: 'fabric' });
  await launcher.job(await launcher.invoke('install_instance', { id: instance.id }));
  await mkdir(instance.path('mods'), { recursive: true });
  await writeFile(instance.path('mods', 'lamps.jar'), modJar({ id: 'lamps', orders: ['crash Lamp of Wren burst'] }));
  await launcher.job(await instance.launch(), 'failed');
  return instance;
}

test('a crash that no rule knows is compared once with the known crashes of the catalog', async ({
  launcher,
  catalog,
  services,
}) => {
  const url = 'https://help.korvane.invalid/crash/lamps';
  catalog.knownCrashes = [
    { id: 'bg', title: 'How mods load', url, score: 90, context: true },
    { id: 'lamps', title: 'Lamps burst on start', url, score: 135.7, family: 'mods', steps: ['Update **Lamps**'] },
  ];
  const instance = await unknownCrash(launcher);
  const asked = () => services.requests('/crash/match');
  await launcher.invoke('set_settings', { patch: { telemetry: false } });
  expect(await launcher.invoke('crash_similar', { id: instance.id })).toBeNull();
  expect(asked()).toEqual([]);
  await launcher.invoke('set_settings', { patch: { telemetry: true } });

  await launcher.reload();
  await launcher.click('Survival');
  await launcher.sees('Lamps burst on start');
  await launcher.seesNo('How mods load');
  await launcher.screenshotThemes('crash-similar-hub');
  const [request] = asked();
  const body = jsonOf<{ text: string; loader: string; mc: string }>(request!);
  expect(body).toMatchObject({ loader: 'Fabric', mc: latestRelease });
  expect(body.text).toContain('Lamp of <player> burst');
  expect(request!.headers['x-q7-device']).toBeTruthy();
  expect(await launcher.invoke('last_crash', { id: instance.id })).toMatchObject({
    similar: { source: 'hub', id: 'lamps', score: 100, family: 'mods' },
    similarChecked: true,
  });

  expect(await launcher.invoke('crash_similar', { id: instance.id })).toMatchObject({ id: 'lamps' });
  expect(asked()).toHaveLength(1);
});

test('a crash of the JVM itself is matched by the lines of its fatal-error log', async ({
  launcher,
  catalog,
  services,
}) => {
  catalog.knownCrashes = [];
  const instance = await createInstance(launcher);
  const { job, report } = await instance.play('title');
  process.kill(report.pid, 'SIGSEGV');
  expect((await launcher.job(job.id, 'failed')).error?.context.reason).toBe('gameCrashed');
  const crash = await launcher.invoke('last_crash', { id: instance.id });
  expect(crash?.hsErr).toMatch(/hs_err_pid\d+\.log$/);
  expect(crash?.diagnosis).toBeNull();

  expect(await launcher.invoke('crash_similar', { id: instance.id })).toBeNull();
  const [request] = services.requests('/crash/match');
  const { text } = jsonOf<{ text: string }>(request!);
  expect(text).toMatch(/^# +SIGSEGV \(0xb\) at pc=/m);
  expect(text).toMatch(/^# Problematic frame:\n# C {2}\[/m);
});

test('a crash dismissed while the catalog is asked stays dismissed', async ({ launcher, services }) => {
  const instance = await unknownCrash(launcher);
  services.route('POST https://api.korvane.invalid/hub/v1/crash/match', async () => {
    await launcher.invoke('dismiss_crash', { id: instance.id });
    return { matches: [] };
  });
  expect(await launcher.invoke('crash_similar', { id: instance.id })).toBeNull();
  expect(await launcher.invoke('last_crash', { id: instance.id })).toBeNull();
});

test("the maker's crash rules are fetched again after a day, and an unchanged document costs a 304", async ({
  launcher,
  services,
}) => {
  const url = 'https://api.korvane.invalid/meta/v1/diag/rules.json';
  const rule = {
    id: 'crashkv.lamps',
    match: ['Lamp burst'],
    explain: {},
    title: 'Lamps',
    url: 'https://help.korvane.invalid/l',
  };
  services.route(`GET ${url}`, ({ headers }) =>
    headers['if-none-match'] === '"v1"'
      ? new Reply(304)
      : new Reply(200, JSON.stringify({ version: 1, mode: 'append', rules: [rule] }), { etag: '"v1"' }),
  );
  const folder = launcher.path('meta', 'diag');
  const env = { Q7_CRASH_RULES_DELAY_MS: '0', Q7_META_API: 'https://api.korvane.invalid/meta/v1/' };
  const checked = async () => (await stat(join(folder, 'crashkv.checked'))).mtimeMs;
  await launcher.restart({ env });
  await until('the rules', () => readFile(join(folder, 'crashkv.checked')).catch(() => undefined));
  expect(JSON.parse(await readFile(join(folder, 'crashkv.json'), 'utf8'))).toMatchObject({ rules: [rule] });
  expect(await readFile(join(folder, 'crashkv.etag'), 'utf8')).toBe('"v1"');

  const old = new Date(Date.now() - 25 * 60 * 60 * 1000);
  await utimes(join(folder, 'crashkv.checked'), old, old);
  services.forgetRequests();
  await launcher.restart({ env });
  await until('a new check', async () => (await checked()) > old.getTime());
  expect(services.requests(url).map(({ headers }) => headers['if-none-match'])).toEqual(['"v1"']);

  // A mark from the future, as a clock set back leaves it, does not put the next check off.
  const ahead = new Date(Date.now() + 25 * 60 * 60 * 1000);
  await utimes(join(folder, 'crashkv.checked'), ahead, ahead);
  await launcher.restart({ env });
  await until('a check despite the mark', async () => (await checked()) < Date.now() + 60_000);
});

test("the maker's crash rules document may be 4 MiB and no larger", async ({ launcher, services }) => {
  const url = 'https://api.korvane.invalid/meta/v1/diag/rules.json';
  const rules = (title: string) => ({
    version: 1,
    mode: 'append',
    rules: [{ id: 'crashkv.lamps', match: ['Lamp burst'], explain: {}, title, url: 'https://help.korvane.invalid/l' }],
  });
  const document = (title: string, bytes: number) => JSON.stringify(rules(title)).padEnd(bytes, ' ');
  let served = document('Lamps', 4 * 1024 * 1024);
  services.route(`GET ${url}`, () => new Reply(200, served));
  const env = { Q7_CRASH_RULES_DELAY_MS: '0', Q7_META_API: 'https://api.korvane.invalid/meta/v1' };
  const file = launcher.path('meta', 'diag', 'crashkv.json');
  await launcher.restart({ env });
  await until('the rules', () => launcher.program.stderr.includes('bản mới 1 luật'));
  expect(await readFile(file, 'utf8')).toBe(served);

  const old = new Date(Date.now() - 25 * 60 * 60 * 1000);
  await utimes(launcher.path('meta', 'diag', 'crashkv.checked'), old, old);
  const kept = served;
  served = document('Lamps again', 4 * 1024 * 1024 + 1);
  await launcher.restart({ env });
  await until('the refusal', () => launcher.program.stderr.includes('crash rules file is too large'));
  expect(await readFile(file, 'utf8')).toBe(kept);
});
