import { join } from 'node:path';
import { buildDir, expect, type Launcher, test, until } from './rig';
import { dragFiles } from './rig/drag';
import { Tray } from './rig/tray';

const withDesktopCommands = { executable: join(buildDir, 'test-desktop-launcher') };

async function geometry(launcher: Launcher) {
  const [window] = await launcher.windows();
  const shown = await launcher.desktop.xdotool('getwindowgeometry', '--shell', window!);
  const field = (name: string) => Number(new RegExp(`^${name}=(.*)$`, 'm').exec(shown)?.[1]);
  return { x: field('X'), y: field('Y'), width: field('WIDTH'), height: field('HEIGHT') };
}

/** Holds the real pointer's button at a point of the window, and pulls by a step at a time until `done`. */
async function pull(launcher: Launcher, from: number[], step: number[], done: () => Promise<boolean>) {
  const [window] = await launcher.windows();
  const { desktop } = launcher;
  await desktop.xdotool('mousemove', '--window', window!, ...from, 'mousedown', 1);
  await until('the window to follow the pointer', async () => {
    await desktop.xdotool('mousemove_relative', '--', ...step);
    if (await done()) return true;
    await desktop.xdotool('mousemove_relative', '--', ...step.map((distance) => -distance));
    return done();
  });
  await desktop.xdotool('mouseup', 1);
}

/** For a command that takes the page away, and with it the answer. */
function sendOnly(launcher: Launcher, command: string) {
  const send = (url: string) => void setTimeout(() => void fetch(url, { method: 'POST' }));
  return launcher.evaluate(send, `ipc://localhost/${command}`).catch(() => undefined);
}

test('the frame has both themes, and the choice survives a restart', async ({ launcher }) => {
  const background = () => launcher.evaluate(() => getComputedStyle(document.querySelector('main')!).backgroundColor);
  await launcher.sees('Korvane Launcher');
  await launcher.sees(/not an official Minecraft product/i);
  expect(await background()).toBe('rgb(15, 18, 22)');
  await launcher.screenshot('frame-dark');

  await launcher.click('Switch between dark and light');
  await expect.poll(async () => (await launcher.invoke('get_settings')).theme).toBe('light');
  await launcher.invoke('set_settings', { patch: { defaultMemoryMb: 3072 } });
  await launcher.restart();

  await expect.poll(background).toBe('rgb(246, 248, 251)');
  await launcher.screenshot('frame-light');
  expect(await launcher.invoke('get_settings')).toMatchObject({ theme: 'light', defaultMemoryMb: 3072 });
  expect(await launcher.invoke('ui_ready')).toBe(await launcher.invoke('ui_ready'));
});

test('the frameless window is moved, resized, maximised and closed', async ({ launcher }) => {
  await expect.poll(() => launcher.windows(), { message: 'the splash goes' }).toHaveLength(1);
  const start = await geometry(launcher);
  expect(start).toMatchObject({ width: 1180, height: 740 });

  await pull(launcher, [400, 20], [40, 0], async () => (await geometry(launcher)).x !== start.x);
  await pull(launcher, [1178, 738], [-500, -400], async () => (await geometry(launcher)).width === 900);
  expect(await geometry(launcher)).toMatchObject({ width: 900, height: 560 });

  await launcher.click('Maximize');
  await launcher.click('Restore');
  await expect.poll(() => launcher.invoke('window_is_maximized')).toBe(false);

  await launcher.click('Close').catch(() => undefined);
  expect(await launcher.program.ended()).toBe(0);
});

test('dropped files arrive as paths', async ({ launcher, desktop }) => {
  const paths = [desktop.path('a pack é.mrpack'), desktop.path('b#1.zip')];
  const letGo = await dragFiles(launcher, ...paths);
  await letGo();
  expect(await launcher.event('q7-drop', ({ phase }) => phase === 'drop')).toEqual({ phase: 'drop', paths });
  // The first run takes no files: the drop starts nothing, and fails at nothing.
  await launcher.type('Player name', 'Steve');
  expect(await launcher.texts({ role: 'alert' })).toEqual([]);
  expect(await launcher.invoke('list_tasks')).toEqual([]);
});

test('the window gives way to a tray icon only where there is a tray', async ({ stoppedLauncher, desktop }) => {
  const launcher = await stoppedLauncher.start(withDesktopCommands);
  await launcher.call('test_hide_to_tray');
  await expect.poll(() => launcher.program.stderr).toContain('for lack of a tray');
  expect(await launcher.windows()).toHaveLength(1);

  const tray = await Tray.start(desktop);
  const hide = async () => {
    await sendOnly(launcher, 'test_hide_to_tray');
    await expect.poll(() => launcher.windows()).toEqual([]);
  };
  for (const bringBack of [() => tray.click(), () => tray.choose('Show Korvane Launcher'), () => launcher.run()]) {
    await hide();
    expect(await tray.tooltip()).toBe('Korvane Launcher — Minecraft is running');
    await expect.poll(() => desktop.processes().map(({ name }) => name)).not.toContain('WebKitWebProces');
    await bringBack();
    await launcher.mainWindow();
    await expect.poll(() => tray.icon).toBeUndefined();
  }

  // The tray speaks the player's language, as the page does.
  await launcher.invoke('set_settings', { patch: { language: 'de' } });
  await hide();
  expect(await tray.tooltip()).toBe('Korvane Launcher — Minecraft läuft');
  await tray.choose('Launcher beenden (das Spiel läuft weiter)');
  expect(await launcher.program.ended()).toBe(0);
});

test('a file dialog answers with the choice, and does not hold up a quit', async ({ stoppedLauncher, desktop }) => {
  const launcher = await stoppedLauncher.start({ ...withDesktopCommands, env: { GSETTINGS_BACKEND: 'memory' } });
  await expect.poll(() => launcher.windows(), { message: 'the splash goes' }).toHaveLength(1);
  const [main] = await launcher.windows();
  const dialog = () => until('the dialog', async () => (await launcher.windows()).find((window) => window !== main));
  const answer = async (typed: string, closingKey: string) => {
    const picked = launcher.call('test_pick_png');
    const window = await dialog();
    await desktop.xdotool('windowactivate', '--sync', window, 'key', 'ctrl+l', 'type', typed);
    // The dialog takes a name only after it has looked at the file.
    await until('the dialog to close', async () => {
      await desktop.xdotool('key', closingKey);
      return !(await launcher.windows()).includes(window);
    });
    return (await picked).body;
  };

  const skin = await desktop.write('SKIN.PNG', '');
  expect(await answer(skin, 'Escape')).toBeNull();
  expect(await answer(skin, 'Return')).toBe(skin);

  await sendOnly(launcher, 'test_pick_png');
  await dialog();
  expect(await launcher.quit()).toBe(0);
  expect(launcher.program.stderr).not.toContain('still running');
});
