import { existsSync } from 'node:fs';
import { copyFile } from 'node:fs/promises';
import { join } from 'node:path';
import { buildDir, expect, saveScreenshot, test, until } from './rig';

const sharedInstance = 'q7mc://v1/i/Ab12';

test('later starts hand over their links, and one of them ends the first', async ({ stoppedLauncher, desktop }) => {
  // Links wait for the first run to end.
  await desktop.write('data/settings.json', JSON.stringify({ nick: 'Steve' }));
  const launcher = await stoppedLauncher.start({ args: [sharedInstance] });
  await launcher.invoke('window_minimize');
  await expect.poll(() => launcher.windows()).toEqual([]);

  const overlong = `q7mc://${'a'.repeat(600)}`;
  const second = await launcher.run('Q7MC://v1/seed.play?id=hub:-42', '--Q7-QUIT', overlong);
  expect(second.exitCode).toBe(0);
  await launcher.event('q7-deeplink');
  await expect.poll(() => launcher.windows()).toHaveLength(1);
  // The page takes them, and asks the catalog about the entry before it asks the player anything.
  await launcher.sees('The Korvane catalog has no entry hub:-42.');
  await launcher.sees('The link is too long.');
  expect(await launcher.invoke('take_links')).toEqual([]);

  expect((await launcher.run('--q7-quit', 'q7mc://v1/i/dropped')).exitCode).toBe(0);
  expect(await launcher.program.ended()).toBe(0);
  await expect.poll(() => launcher.program.stderr).toMatch(/đã thoát sau \d+ ms \(còn \d+\)/);
  expect(launcher.program.stderr).not.toContain('dropped');
});

test('after a kill, the next start is the first', async ({ launcher }) => {
  await launcher.kill();
  await launcher.start({ env: { Q7_TEST_PANIC_MS: '0' } });

  await expect.poll(() => launcher.program.stderr).toContain('deliberate panic');
  expect((await launcher.run(sharedInstance)).exitCode).toBe(0);
  await launcher.event('q7-deeplink');
  expect(await launcher.quit('SIGHUP')).toBe(0);
});

test('the switches need no display, and a start without one says so', async ({ stoppedLauncher: launcher }) => {
  const exitOf = (...args: string[]) => launcher.spawn({ args, env: { DISPLAY: undefined } }).ended();
  expect(await exitOf('--q7-quit')).toBe(0);
  expect(await exitOf('--q7-uninstall-cleanup')).toBe(0);
  expect(await exitOf()).toBe(1);
  expect(existsSync(launcher.path())).toBe(false);
});

test('a portable launcher keeps all beside itself', async ({ stoppedLauncher, desktop }) => {
  await desktop.write('stick/kvn-portable.txt', '');
  const executable = desktop.path('stick/korvane-launcher');
  await copyFile(join(buildDir, 'korvane-launcher'), executable);
  const launcher = await stoppedLauncher.start({ executable, env: { Q7_HOME: undefined } });

  expect(await launcher.invoke('app_info')).toMatchObject({ portable: true, dataDir: desktop.path('stick/data') });
  await expect.poll(() => existsSync(desktop.path('stick/data/webview'))).toBe(true);
  for (const folder of ['.local/share', '.cache']) {
    expect(existsSync(desktop.path('home', folder, 'app.korvane.Launcher'))).toBe(false);
  }
});

test('the splash is on the screen before the launcher is ready, in the theme and language of the settings', async ({
  stoppedLauncher: launcher,
  desktop,
}) => {
  const backgrounds = { dark: [15, 18, 22], light: [246, 248, 251] };
  for (const [theme, background] of Object.entries(backgrounds)) {
    await desktop.write('data/settings.json', JSON.stringify({ theme, language: 'fr' }));
    const program = launcher.spawn();
    await until('the splash', async () => (await desktop.windowsOf(program.pid)).length > 0);
    const drawn = await until('the splash to be drawn', async () => {
      const screen = await desktop.screen();
      const [left, middle] = [screen.width / 2 - 100, screen.height / 2 - 18];
      const row = Array.from({ length: 200 }, (_, x) => screen.colour(left + x, middle));
      return row.some((pixel) => pixel.join() !== background.join()) && { screen, ready: program.stderr };
    });
    await saveScreenshot(`splash-${theme}`, await desktop.capture());
    expect(drawn.ready).not.toContain('giao diện bấm được');
    const { width, height, colour } = drawn.screen;
    expect(colour(width / 2 - 400, height / 2 + 200)).toEqual(background);

    await until('the page to be ready', () => program.stderr.includes('giao diện bấm được'));
    await expect.poll(() => desktop.windowsOf(program.pid), { message: 'the splash goes' }).toHaveLength(1);
    program.signal('SIGTERM');
    expect(await program.ended()).toBe(0);
  }
});
