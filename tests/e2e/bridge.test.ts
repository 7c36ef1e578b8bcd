import { expect, png, test } from './rig';

test('wrong calls are rejected with texts that say what is wrong', async ({ launcher, desktop }) => {
  const invalidUrl = 'invalid args `url` for command `open_external`: ';
  const cases: [command: string, args: object, text: string][] = [
    ['App_info', {}, 'Command App_info not found'],
    ['', {}, 'Command  not found'],
    ['open_external', {}, `${invalidUrl}command open_external missing required key url`],
    ['open_external', { url: 5 }, `${invalidUrl}invalid type: integer \`5\`, expected a string`],
    [
      'open_external',
      new Uint8Array([1, 0, 255]),
      `${invalidUrl}command open_external expected a value for key url but the IPC call used a bytes payload`,
    ],
  ];
  for (const [command, args, text] of cases) expect(await launcher.rejection(command, args)).toBe(text);

  expect(await launcher.rejection('open_external', { url: 'file:///etc/passwd' })).toEqual({
    code: 'unsupported',
    message: 'only https links can be opened',
    context: { url: 'file:///etc/passwd' },
  });
  await launcher.invoke('open_external', { url: 'https://example.com/a?b=$(c)' });
  await expect.poll(() => desktop.opened()).toEqual(['https://example.com/a?b=$(c)']);
});

test('a foreign page reaches no command', async ({ launcher, services }) => {
  const foreign = 'https://tools.korvane.invalid/page';
  services.file(foreign, `<!doctype html><script>fetch('ipc://localhost/window_close', { method: 'POST' })</script>`);

  // The main view loads none, be it in a frame, in a new window or in its own place.
  await launcher.evaluate((url: string) => {
    document.body.append(Object.assign(document.createElement('iframe'), { src: url }));
    open(url);
    location.href = url;
  }, foreign);

  // A sandboxed frame is foreign without loading anything, and its request does arrive at the bridge.
  await launcher.evaluate(() => {
    const frame = document.createElement('iframe');
    frame.sandbox.add('allow-scripts');
    document.body.append(frame);
  });
  await launcher.driver.post('frame', { id: 1 });
  const answer = await launcher.evaluate(async () => {
    const forged = { method: 'POST', headers: { Origin: 'app://localhost' } };
    await fetch('ipc://localhost/window_close', forged).then(String, String);
    const { type } = await fetch('ipc://localhost/window_close', { method: 'POST', mode: 'no-cors' });
    return { origin, type };
  });
  expect(answer).toEqual({ origin: 'null', type: 'opaque' });
  await launcher.mainWindow();

  // Nor does anything but a POST count, for the engine names the origin of nothing else.
  await launcher.evaluate(() => fetch('ipc://localhost/window_close').then(String, String));

  await launcher.invoke('app_info');
  expect(await launcher.evaluate(() => location.href)).toBe('app://localhost/index.html');
  expect(await launcher.windows()).toHaveLength(1);
  expect(services.requests(foreign)).toEqual([]);
});

test('a page gets wallpapers, but no other file, no network and no prototype to change', async ({
  launcher,
  desktop,
  services,
}) => {
  const image = png(3, 2, () => [0, 0, 0, 255]);
  // An image shows what a request gave only by loading, so here the settings are one too.
  for (const file of ['cache/wallpaper/sky-1.jpg', 'cache/outside.jpg', 'cache/settings.json', 'settings.json']) {
    await desktop.write(launcher.path(file), image);
  }
  const loads = (path: string) =>
    launcher.evaluate(async (src: string) => {
      const picture = Object.assign(new Image(), { src });
      return picture.decode().then(
        () => true,
        () => false,
      );
    }, `q7bg://localhost/${path}`);
  expect(await loads('sky-1.jpg?v=2')).toBe(true);
  for (const path of ['../settings.json', '..%2F..%2Fsettings.json', '../outside.jpg', '..%2Foutside.jpg']) {
    expect(await loads(path), path).toBe(false);
  }

  services.file('https://example.com/data', 'data');
  await launcher.evaluate(() => fetch('https://example.com/data', { mode: 'no-cors' }).then(String, String));
  expect(services.requests('example.com')).toEqual([]);
  expect(await launcher.evaluate(() => Object.isFrozen(Object.prototype))).toBe(true);
});
