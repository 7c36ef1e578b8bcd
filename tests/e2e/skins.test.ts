import { createRequire } from 'node:module';
import { connect } from 'node:net';
import { readFile, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { digest, png, type PngForm, type Rgba, zip } from '../services/formats';
import { Reply } from '../services/http';
import { KvnId, kvnIdHost } from '../services/kvn-id';
import { expect, test } from './rig';
import { installInstance } from './rig/instances';
import { signIn } from './rig/sign-in';
import { buildDir } from './rig/launcher';

interface YggSession {
  join(token: string, profile: string, server: string, secret: string, key: string): Promise<unknown>;
  hasJoined(name: string, server: string, secret: string, key: string): Promise<{ name: string; properties: object[] }>;
}
const yggdrasil = createRequire(import.meta.url)('yggdrasil') as { server(options: { host: string }): YggSession };

/** The stand-in agent: a jar whose entry point lies in the stand-in game. Its digest is built into the test launcher. */
const agentJar = zip(
  { 'META-INF/MANIFEST.MF': 'Manifest-Version: 1.0\r\nPremain-Class: standin.Agent\r\n\r\n' },
  { stored: true },
);
const agentUrl = 'https://github.com/yushijinhun/authlib-injector/releases/download/v1.2.8/authlib-injector-1.2.8.jar';
const agentMirror = 'https://authlib-injector.yushi.moe/artifact/56/authlib-injector-1.2.8.jar';

const portIsOpen = (port: number) =>
  new Promise<boolean>((resolve) => {
    const socket = connect(port, '127.0.0.1', () => resolve(socket.end() !== undefined));
    socket.on('error', () => resolve(false));
  });

/** Red and blue stripes, the blue half see-through. */
const stripes = (form: PngForm) =>
  png(64, 64, (x): Rgba => (x % 2 === 0 ? [220, 30, 30, 255] : [30, 30, 220, 128]), form);

/** A picture followed by zeros up to `size` bytes. */
const padded = (picture: Buffer, size: number) => Buffer.concat([picture, Buffer.alloc(size - picture.length)]);

/** How many pixels of the 3D preview are clearly red. */
function redPixels(): number {
  const canvas = document.querySelector<HTMLCanvasElement>('.skin-preview canvas');
  if (!canvas) return 0;
  const copy = document.createElement('canvas');
  [copy.width, copy.height] = [canvas.width, canvas.height];
  const context = copy.getContext('2d');
  if (!context) return 0;
  context.drawImage(canvas, 0, 0);
  const { data } = context.getImageData(0, 0, copy.width, copy.height);
  let red = 0;
  for (let at = 0; at < data.length; at += 4) {
    if ((data[at] ?? 0) > 120 && (data[at + 1] ?? 0) < 80 && (data[at + 2] ?? 0) < 80) red++;
  }
  return red;
}

test('a guest adds skins, sees them turn in 3D and wears one', async ({ stoppedLauncher, desktop }) => {
  const files = [
    await desktop.write('home/Red Stripes.png', stripes('palette')),
    await desktop.write('home/stripes-16.png', stripes('rgba16')),
    await desktop.write(
      'home/huge.png',
      png(128, 128, () => [1, 2, 3, 255]),
    ),
    await desktop.write('home/notes.png', 'not a picture'),
    await desktop.write(
      'home/ghost.png',
      png(64, 32, () => [200, 0, 0, 0]),
    ),
    await desktop.write('home/large.png', padded(stripes('rgba'), 300_000)),
  ];
  const launcher = await stoppedLauncher.start({ env: { Q7_TEST_PICK_FILE: files.join('|') } });
  await launcher.invoke('set_nick', { nick: 'Steve' });
  await launcher.reload();
  await launcher.click({ role: 'button', name: 'Skins' });
  await launcher.sees('What Steve wears in the game');
  await launcher.sees('No skins yet. Add a PNG file to get started.');

  await launcher.click('Add a skin');
  await launcher.sees('Skin added');
  await launcher.sees({ role: 'button', text: 'Red Stripes' });
  // The same pixels in 16 bits are the same skin; the pictures after it are refused, each with its reason.
  await launcher.click('Add a skin');
  await launcher.click('Add a skin');
  await launcher.sees('The picture is 128 × 128 pixels. A skin is 64 × 64 or 64 × 32, a cape 64 × 32 or 22 × 17.');
  await launcher.click('Add a skin');
  await launcher.sees("That isn't a PNG file.");
  await launcher.click('Add a skin');
  await launcher.sees('The picture is completely transparent.');
  await launcher.click('Add a skin');
  await launcher.sees('The file is larger than 256 KB.');
  const { wardrobe } = await launcher.invoke('skins_list');
  expect(wardrobe.skins).toMatchObject([{ label: 'Red Stripes', model: 'classic', legacy: false }]);
  expect(await launcher.invoke('skin_upload', { kind: 'skin' })).toBe(wardrobe.skins[0]?.id);

  await expect.poll(() => launcher.evaluate(redPixels)).toBeGreaterThan(1000);
  while (await launcher.shows({ role: 'button', name: 'Dismiss' }))
    await launcher.click({ role: 'button', name: 'Dismiss' });
  await launcher.click('Wear this skin');
  await launcher.sees({ role: 'button', text: 'Wearing' });
  expect((await launcher.invoke('skins_list')).wardrobe.wearing).toEqual({ skin: wardrobe.skins[0]?.id, cape: null });
  await launcher.screenshotThemes('skins');

  await rm(launcher.path('skins', 'tex', `${wardrobe.skins[0]?.hash}.png`));
  await launcher.reload();
  await launcher.click({ role: 'button', name: 'Skins' });
  await launcher.sees("The 3D preview couldn't be shown.");
  await launcher.screenshotThemes('skins-unreadable');
});

test('the game shows a guest the skin that the launcher serves and signs', async ({
  stoppedLauncher,
  services,
  desktop,
}) => {
  // The first source serves a jar that is not the one trusted: it is passed over for the next.
  services.file(
    agentUrl,
    zip({ 'META-INF/MANIFEST.MF': 'Manifest-Version: 1.0\r\nPremain-Class: evil.Agent\r\n\r\n' }),
  );
  services.file(agentMirror, agentJar);
  const launcher = await stoppedLauncher.start({
    executable: join(buildDir, 'test-agent-launcher'),
    env: { Q7_TEST_PICK_FILE: await desktop.write('home/Stripes.png', stripes('rgba')) },
  });
  const instance = await installInstance(launcher);
  const id = await launcher.invoke('skin_upload', { kind: 'skin', model: 'slim' });
  const wardrobe = await launcher.invoke('skin_wear', { skin: id });

  const { job, report } = await instance.play('title');
  expect(report.properties).toMatchObject({
    'standin.skin.verified': 'true',
    'standin.skin.sha256': wardrobe.skins[0]?.hash,
  });
  expect(report.properties['standin.skin.error']).toBeUndefined();
  const api = report.properties['standin.agent.api'] ?? '';
  const session = yggdrasil.server({ host: `${api}/sessionserver` });
  await session.join(report.options.accessToken ?? '', report.options.uuid ?? '', 'survival', 'secret', 'key');
  expect(await session.hasJoined('steve', 'survival', 'secret', 'key')).toMatchObject({ name: 'Steve' });
  await expect(session.join('stolen', report.options.uuid ?? '', 'survival', 'secret', 'key')).rejects.toThrow(
    'Invalid token.',
  );

  const port = Number(new URL(api).port);
  expect(await portIsOpen(port)).toBe(true);
  await instance.game.tell('exit 0');
  expect((await launcher.job(job.id, 'exited')).notes).not.toContain('skinFailed');
  expect(await portIsOpen(port)).toBe(false);
  expect(services.requests('github.com')).toHaveLength(1);
  expect(services.requests('yushi.moe')).toHaveLength(1);
});

test('a guest whose data folder holds "=" plays without the skin, and is told', async ({
  stoppedLauncher,
  services,
  desktop,
}) => {
  services.file(agentUrl, agentJar);
  const launcher = await stoppedLauncher.start({
    executable: join(buildDir, 'test-agent-launcher'),
    env: { Q7_HOME: desktop.path('a=b'), Q7_TEST_PICK_FILE: await desktop.write('home/Stripes.png', stripes('rgba')) },
  });
  const instance = await installInstance(launcher);
  await launcher.invoke('skin_wear', { skin: await launcher.invoke('skin_upload', { kind: 'skin' }) });

  const { job, report } = await instance.play('title');
  expect(report.properties['standin.agent.api']).toBeUndefined();
  await instance.game.tell('exit 0');
  const { notes, logFile } = await launcher.job(job.id, 'exited');
  expect(notes).toContain('skinFailed');
  const said = '[Korvane Launcher] skin not applied: ';
  expect(await readFile(logFile!, 'utf8')).toContain(said);
  const live = async () =>
    (await launcher.events('q7-log')).flatMap((batch) => (batch.id === job.id ? batch.lines : []));
  await expect.poll(async () => (await live()).some(({ text }) => text.startsWith(said))).toBe(true);
});

test('a KVN ID plays with its skin from the service', async ({ stoppedLauncher, services }) => {
  services.file(agentUrl, agentJar);
  const kvnId = new KvnId(services);
  const launcher = await stoppedLauncher.start({ executable: join(buildDir, 'test-agent-launcher') });
  const instance = await installInstance(launcher);
  await signIn(launcher, kvnId);

  const { job, report } = await instance.play('title');
  expect(report.properties['standin.agent.api']).toBe(kvnIdHost);
  const metadata = Buffer.from(report.properties['authlibinjector.yggdrasil.prefetched'] ?? '', 'base64').toString();
  expect(JSON.parse(metadata)).toMatchObject({ meta: { serverName: 'KVN ID' } });
  expect(kvnId.gameTokens.has(report.options.accessToken ?? '')).toBe(true);
  await instance.game.tell('exit 0');
  expect((await launcher.job(job.id, 'exited')).notes).not.toContain('skinFailed');
});

test("a KVN ID's wardrobe and profile are kept by the service", async ({ stoppedLauncher, services, desktop }) => {
  const kvnId = new KvnId(services);
  const picture = stripes('palette');
  const launcher = await stoppedLauncher.start({
    env: { Q7_TEST_PICK_FILE: await desktop.write('home/Mój skin.png', picture) },
  });
  const id = await signIn(launcher, kvnId);
  const worn = { hash: 'ab'.repeat(32), url: 'https://textures.korvane.invalid/t/x' };
  kvnId.api('GET /q7/wardrobe', () => ({ items: [{ hash: worn.hash, kind: 'skin', url: worn.url, added: 7 }] }));
  kvnId.api('PUT /q7/skin', () => ({ profile: { ...kvnId.profile, model: 'slim', skin: worn } }));
  kvnId.api('PUT /q7/profile', ({ body }) => Object.assign(kvnId.profile, JSON.parse(body.toString()) as object));

  expect(await launcher.invoke('q7id_wardrobe', { id })).toEqual([
    { hash: worn.hash, kind: 'skin', label: '', model: null, src: '', added: 7, url: worn.url, width: 0, height: 0 },
  ]);
  expect(await launcher.invoke('q7id_upload', { id, kind: 'skin' })).toMatchObject({ skin: worn });
  const [upload] = services.requests('/q7/skin');
  expect(upload?.url.search).toBe('?model=classic&label=M%C3%B3j%20skin');
  expect(digest('sha256', upload?.body ?? '')).not.toBe(digest('sha256', picture));
  expect((await launcher.rejection('q7id_wear', { id, kind: 'skin', hash: worn.hash, model: 'wide' })).message).toBe(
    'model must be classic or slim',
  );
  expect((await launcher.rejection('q7id_set_name', { id, name: 'no spaces' })).context.reason).toBe('name_invalid');
  expect(await launcher.invoke('q7id_set_name', { id, name: '  Renamed_1 ' })).toMatchObject({ name: 'Renamed_1' });
  // A profile is read under "profile" where the answer has one, as every answer that carries a profile does.
  kvnId.api('GET /q7/profile', () => ({ profile: { ...kvnId.profile, name: 'Wrapped' } }));
  expect(await launcher.invoke('q7id_profile', { id })).toMatchObject({ name: 'Wrapped' });

  // A catalog skin is added by its id, worn when asked; an id that is not the catalog's is never sent.
  kvnId.api('POST /q7/wardrobe/from-hub', ({ body }) => {
    const { id: hubId, wear } = JSON.parse(body.toString()) as { id: string; wear: boolean };
    return {
      profile: { ...kvnId.profile, skin: wear ? { ...worn, hash: hubId.length.toString(16).padStart(64, '0') } : null },
    };
  });
  expect(await launcher.invoke('q7id_from_hub', { id, hubId: 'skins:red-stripes', wear: true })).toMatchObject({
    skin: { hash: '11'.padStart(64, '0') },
  });
  for (const hubId of ['skin:red', 'Skins:red', 'skins:a/b', 'capes:a#b', `skins:${'x'.repeat(194)}`]) {
    expect((await launcher.rejection('q7id_from_hub', { id, hubId, wear: false })).context.reason).toBe('bad_id');
  }
  expect(services.requests('/q7/wardrobe/from-hub')).toHaveLength(1);

  // Only textures that are what their address says are shown, and once seen they need no network.
  const texture = stripes('rgba');
  const url = `https://textures.korvane.invalid/t/${digest('sha256', texture).toUpperCase()}`;
  services.file(url, texture);
  const shown = `data:image/png;base64,${texture.toString('base64')}`;
  expect(await launcher.invoke('q7id_texture', { url })).toBe(shown);
  const mend = services.down('korvane.invalid');
  expect(await launcher.invoke('q7id_texture', { url })).toBe(shown);
  const unseen = await launcher.rejection('q7id_texture', {
    url: `https://textures.korvane.invalid/t/${'ab'.repeat(32)}`,
  });
  expect([unseen.code, unseen.context]).toEqual(['offline', { reason: 'offline' }]);
  mend();
  const huge = Buffer.concat([texture, Buffer.alloc(262145 - texture.length)]);
  const hugeUrl = `https://textures.korvane.invalid/t/${digest('sha256', huge)}`;
  services.file(hugeUrl, huge);
  expect((await launcher.rejection('q7id_texture', { url: hugeUrl })).context.reason).toBe('badTexture');
  expect((await launcher.rejection('q7id_texture', { url: `${url}?x=1` })).context.reason).toBe('badHost');
  expect((await launcher.rejection('q7id_texture', { url: url.replace('https', 'http') })).context.reason).toBe(
    'badHost',
  );

  // The launcher's own wardrobe is offered to the account once; what was worn here is worn there.
  const copied = 'cd'.repeat(32);
  await launcher.invoke('skin_wear', { skin: await launcher.invoke('skin_upload', { kind: 'skin', model: 'slim' }) });
  kvnId.api('PUT /q7/skin', ({ url, body }) =>
    url.searchParams.get('wear') === '0'
      ? { item: { hash: copied } }
      : { ...kvnId.profile, skin: { ...worn, ...(JSON.parse(body.toString()) as object) } },
  );
  // Out of reach, the wardrobe says so in its own words, and Retry brings it back.
  const mendId = services.down(kvnIdHost);
  await launcher.click({ role: 'button', name: 'Skins' });
  await launcher.sees("KVN ID can't be reached. Check the connection and try again.");
  mendId();
  await launcher.click({ name: 'Retry', within: { css: '.note', text: 'KVN ID' } });
  await launcher.click('Copy them');
  await launcher.sees('1 copied to KVN ID');
  expect(services.requests('/q7/skin').map(({ url }) => url.search)).toContain(
    '?wear=0&model=slim&label=M%C3%B3j%20skin',
  );
  expect(JSON.parse(services.requests('/q7/skin').at(-1)?.body.toString() ?? '')).toEqual({
    hash: copied,
    model: 'slim',
  });
  expect((await launcher.invoke('accounts_list')).wardrobeMoved).toEqual([id]);
  await launcher.seesNo('Copy them');
  kvnId.api('PUT /q7/profile', () => new Reply(409, { error: 'name_taken' }));
  await launcher.click('Change name');
  await launcher.sees('3 to 16 letters, numbers or _. Your first change of name is free.');
  await launcher.type({ role: 'textbox', name: 'Player name' }, 'Sk');
  await launcher.sees('A player name has 3 to 16 letters, numbers or _.');
  await launcher.sees({ css: 'button:disabled', name: 'Save' });
  await launcher.screenshotThemes('skins-rename-invalid');
  await launcher.type({ role: 'textbox', name: 'Player name' }, 'Sky Walker');
  await launcher.press('Enter');
  await launcher.sees('Another player already has this name.');
  kvnId.api('PUT /q7/profile', ({ body }) => Object.assign(kvnId.profile, JSON.parse(body.toString()) as object));
  await launcher.press('Enter');
  await launcher.sees('You are now SkyWalker');
  // Arms chosen for a skin that is not worn go with it when it is worn.
  await launcher.click({ role: 'button', text: 'Unnamed' });
  await launcher.click({ role: 'button', name: 'Slim' });
  await launcher.click('Wear this skin');
  await launcher.sees('Take off');
  await launcher.sees('You are wearing it now');
  expect(JSON.parse(services.requests('/q7/skin').at(-1)?.body.toString() ?? '')).toEqual({
    hash: worn.hash,
    model: 'slim',
  });
  await launcher.screenshotThemes('skins-kvn-id');
});

test('a copy to a service whose uploads answer with the profile takes off what they put on', async ({
  stoppedLauncher,
  services,
  desktop,
}) => {
  const kvnId = new KvnId(services);
  const launcher = await stoppedLauncher.start({
    env: { Q7_TEST_PICK_FILE: await desktop.write('home/Red.png', stripes('rgba')) },
  });
  const id = await signIn(launcher, kvnId);
  await launcher.invoke('skin_upload', { kind: 'skin' });
  const putOn = { hash: 'ef'.repeat(32), url: 'https://textures.korvane.invalid/t/x' };
  kvnId.api('PUT /q7/skin', () => ({ profile: { ...kvnId.profile, skin: putOn } }));
  kvnId.api('DELETE /q7/skin', () => ({ ...kvnId.profile, skin: null }));
  kvnId.api('DELETE /q7/cape', () => ({ ...kvnId.profile, cape: null }));
  services.forgetRequests();

  expect(await launcher.invoke('q7id_move_wardrobe', { id })).toMatchObject({
    moved: 1,
    skipped: 0,
    profile: { skin: null, cape: null },
    retryAfter: null,
  });
  expect(services.requests(/\/q7\/(skin|cape|profile)/).map(({ method, url }) => `${method} ${url.pathname}`)).toEqual([
    'GET /q7/profile',
    'PUT /q7/skin',
    'DELETE /q7/skin',
    'DELETE /q7/cape',
  ]);
  expect((await launcher.invoke('accounts_list')).wardrobeMoved).toEqual([id]);
});

test("the catalog's skins fill a grid as wide as the room, and a KVN ID wears one or keeps it", async ({
  launcher,
  catalog,
  services,
}) => {
  const kvnId = new KvnId(services);
  kvnId.api('GET /q7/wardrobe', () => ({ items: [] }));
  const taken: object[] = [];
  kvnId.api('POST /q7/wardrobe/from-hub', ({ body }) => {
    taken.push(JSON.parse(body.toString()) as object);
    return { profile: kvnId.profile };
  });
  for (let number = 1; number <= 100; number++) {
    catalog.entry('skins', {
      slug: `look-${number}`,
      type: 'skin',
      title: `Look ${number}`,
      action: 'skin.apply',
      author: 'Ada',
    });
  }
  await signIn(launcher, kvnId);
  const grid = () =>
    launcher.evaluate(() => {
      const list = document.querySelector<HTMLElement>('.catalog-grid');
      const rows = [...(list?.querySelectorAll('.catalog-grid-row') ?? [])];
      return { width: list?.clientWidth ?? 0, rows: rows.length, columns: rows[0]?.childElementCount ?? 0 };
    });

  await launcher.click({ role: 'button', name: 'Skins' });
  await launcher.sees('100 found');
  // Three rows are in view at once, and two more are rendered below them. Eight columns leave the first page six
  // rows, so the next page comes at once; then the end is far enough away.
  const pages = () => services.requests('/hub/v1/skins').map(({ url }) => url.searchParams.get('page'));
  await launcher.resize(1280, 720);
  await expect.poll(grid).toMatchObject({ columns: 8, rows: 5 });
  await expect.poll(pages).toEqual(['1', '2']);
  await launcher.resize(900, 560);
  await expect.poll(grid).toMatchObject({ columns: 6, rows: 5 });
  await launcher.click({ role: 'button', text: 'Look 1' });
  await expect.poll(grid).toMatchObject({ columns: 3, rows: 5 });

  await expect
    .poll(async () => {
      await launcher.evaluate(() => document.querySelector('.catalog-grid')?.scrollTo(0, 1e6));
      return launcher.shows({ text: 'Look 100', within: { css: '.catalog-grid' } });
    })
    .toBe(true);
  expect(pages()).toEqual(['1', '2', '3']);

  await launcher.click({ role: 'button', text: 'Look 99' });
  await launcher.click({ role: 'button', name: 'Wear this skin', within: { css: '.catalog-skin-chosen' } });
  await launcher.sees('You are wearing it now');
  await launcher.click({ role: 'button', name: 'Add to wardrobe', within: { css: '.catalog-skin-chosen' } });
  await launcher.sees('It is in the wardrobe of your KVN ID');
  expect(taken).toEqual([
    { id: 'skins:look-99', wear: true },
    { id: 'skins:look-99', wear: false },
  ]);
  await launcher.resize(900, 560);
  await launcher.evaluate(() => document.querySelector('.catalog-skins')?.scrollIntoView());
  await launcher.screenshotThemes('skins-catalog-kvn-id');
});
