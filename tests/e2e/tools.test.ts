import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { projectDir } from '../services/cache';
import { catalogApi } from '../services/catalog';
import { KvnId } from '../services/kvn-id';
import { outsiderPage, serveTools, toolSite } from '../services/tools';
import { expect, test, until, zip } from './rig';
import { createInstance, type Instance } from './rig/instances';
import { memoryGrowth } from './rig/memory';
import { signIn } from './rig/sign-in';
import type { Desktop, Launcher, Services } from './rig';

const MiB = 1024 * 1024;

const tools = [
  { id: 'banner', title: 'Banner Maker', summary: 'Banners and shields', frame: 'ok', save: 'banner' },
  { id: 'song', title: 'Note Blocks', category: 'Music', summary: 'Songs for note blocks', frame: 'ok' },
  { id: 'hostile', title: 'Free Diamonds', frame: 'ok', save: 'world' },
  { id: 'models', title: 'Model Studio', category: 'Blockbench: Models', summary: 'Entity models' },
];

/** The shown windows of the tool of that title. */
async function windowsOf(desktop: Desktop, title: string): Promise<number> {
  const found = await desktop
    .xdotool('search', '--onlyvisible', '--name', `^${title} — Korvane Launcher$`)
    .catch(() => '');
  return found.split('\n').filter(Boolean).length;
}

async function instanceWithWorld(launcher: Launcher): Promise<Instance> {
  const instance = await createInstance(launcher);
  const { cp } = await import('node:fs/promises');
  await cp(join(projectDir, 'tests/fixtures/worlds/1.20'), instance.path('saves', 'Home'), { recursive: true });
  return instance;
}

/** Opens the tool's window and turns to the tool page in it. */
async function openTool(launcher: Launcher, id: string): Promise<void> {
  await launcher.mainWindow();
  await launcher.invoke('tool_open', { id, url: null });
  await launcher.switchTo(`app://localhost/tool.html`);
  await until(`the window of ${id}`, () =>
    launcher.evaluate((title) => document.title === title, tools.find((tool) => tool.id === id)!.title),
  );
}

type Reply = Record<string, unknown>;

/** What the stand-in tool page offers those who drive it (services/tools.ts). */
interface StandIn {
  replies: { data: Reply }[];
  reached: { command: string; status?: number; error?: string }[];
  offer(message: object): void;
  sendInParts(id: string, kind: string, name: string, url: string, part: number): Promise<string>;
  reach(command: string, init: object): Promise<void>;
  nest(url: string): void;
}

/** What the hostile page tries: the save commands themselves, and commands of the main window. */
async function reachCommands(launcher: Launcher): Promise<void> {
  await launcher.evaluate(async () => {
    const json = { 'content-type': 'application/json' };
    const standIn = window as unknown as StandIn;
    const begin = { origin: location.origin, id: 'r1', kind: 'world', name: 'w.zip', size: 10 };
    await standIn.reach('tool_save_begin', { headers: json, body: JSON.stringify(begin) });
    await standIn.reach('tool_save', { headers: { 'x-q7-save': '%7B%7D' }, body: 'x' });
    await standIn.reach('tool_session', { headers: json, body: '{}' });
    await standIn.reach('list_instances', { headers: json, body: '{}' });
  });
  const reached = await launcher.evaluate(() => (window as unknown as StandIn).reached);
  expect(reached.map(({ command }) => command)).toEqual([
    'tool_save_begin',
    'tool_save',
    'tool_session',
    'list_instances',
  ]);
  expect(reached.filter(({ status }) => status === 200)).toEqual([]);
}

/** Runs in the framed tool's page. */
async function inTool<Args extends unknown[], Value>(
  launcher: Launcher,
  script: (...args: Args) => Value,
  ...args: Args
): Promise<Awaited<Value>> {
  await launcher.enterFrame('iframe.tool-frame');
  try {
    return await launcher.evaluate(script, ...args);
  } finally {
    await launcher.leaveFrame();
  }
}

async function toolReplies(launcher: Launcher): Promise<Reply[]> {
  return inTool(launcher, () => (window as unknown as StandIn).replies.map(({ data }) => data));
}

async function replyTo(launcher: Launcher, id: string, type = 'q7:saved'): Promise<Reply> {
  return until(`the answer to ${id}`, async () =>
    (await toolReplies(launcher)).find((reply) => reply.id === id && reply.type === type),
  );
}

function heads(services: Services) {
  const head = { id: 'heads:steve-cake', sub: 'heads', type: 'head', title: 'Cake head', action: 'open.url' };
  services.route(`GET ${catalogApi}/search`, () => ({ total: 1, page: 1, limit: 24, hits: [head] }));
  services.route(`GET ${catalogApi}/heads/:id/give`, () => ({
    command: 'say hi',
    commands: { '1.20.5+': '/give @p minecraft:player_head[profile={name:"Cake"}]' },
  }));
}

test('the Tools screen groups the catalog tools, opens one window per tool, and copies a head', async ({
  launcher,
  services,
  catalog,
  desktop,
}) => {
  serveTools(services, tools);
  heads(services);
  catalog.entry('seeds', { slug: 'song', type: 'tool', title: 'Songs for you', action: 'tool.open' });
  await createInstance(launcher);

  await launcher.click('Tools');
  await launcher.sees('Banner Maker');
  expect(await launcher.texts({ css: '.tool-group > h2' })).toEqual(['Music 1', 'Tools 2', 'Blockbench 1']);
  await launcher.sees({ name: 'Own window', within: { css: '.tool-card', text: 'Model Studio' } });
  await launcher.type('Search tools', 'shield');
  await launcher.seesNo('Note Blocks');
  await launcher.type('Search tools', '');
  await launcher.screenshotThemes('tools');
  await launcher.resize(900, 560);
  await launcher.evaluate(() => document.querySelector('.page')?.scrollTo(0, 1e6));
  await launcher.screenshotThemes('tools-cards');

  await launcher.click({ role: 'button', text: 'Cake head' });
  await launcher.sees('Command for Cake head copied');
  expect(await launcher.evaluate(() => (window as { __q7Head?: string }).__q7Head)).toBe(
    '/give @p minecraft:player_head[profile={name:"Cake"}]',
  );

  await launcher.click({ name: 'Open', within: { css: '.tool-card', text: 'Banner Maker' } });
  await until('a tool window', async () => (await windowsOf(desktop, 'Banner Maker')) === 1);
  const [shown] = (await desktop.xdotool('search', '--onlyvisible', '--name', '^Banner Maker')).split('\n');
  await desktop.xdotool('windowminimize', shown!);
  await until('the tool window minimised', async () => (await windowsOf(desktop, 'Banner Maker')) === 0);
  expect(await launcher.invoke('tool_open', { id: 'banner', url: null })).toBe('tool-banner');
  await until(
    'the same tool window back',
    async () => (await desktop.xdotool('search', '--onlyvisible', '--name', '^Banner Maker').catch(() => '')) === shown,
  );

  await launcher.switchTo('app://localhost/tool.html');
  await launcher.sees('This tool can save to your instance');
  await launcher.screenshotThemes('tool-window');

  // A language chosen while the window is open is its language once it comes forward again.
  for (const [language, line] of [
    ['de', 'Dieses Werkzeug kann in deine Instanz speichern'],
    ['en', 'This tool can save to your instance'],
  ] as const) {
    await launcher.mainWindow();
    await launcher.invoke('set_settings', { patch: { language } });
    await desktop.xdotool('search', '--onlyvisible', '--name', '^Korvane Launcher$', 'windowfocus', '--sync');
    await desktop.xdotool('windowfocus', '--sync', shown!);
    await launcher.switchTo('app://localhost/tool.html');
    await launcher.sees(line);
  }

  // The tool may sign the player in on its site, with a ticket of the account that is signed in here.
  const tickets = async () => (await toolReplies(launcher)).filter(({ type }) => type === 'q7:auth');
  await inTool(launcher, () => (window as unknown as StandIn).offer({ type: 'q7:auth' }));
  expect(await until('a ticket', async () => (await tickets())[0])).toEqual({
    type: 'q7:auth',
    ok: false,
    reason: 'no_account',
    v: 1,
  });
  await launcher.mainWindow();
  await signIn(launcher, new KvnId(services));
  await launcher.switchTo('app://localhost/tool.html');
  await inTool(launcher, () => (window as unknown as StandIn).offer({ type: 'q7:auth' }));
  const ticket = await until('a second ticket', async () => (await tickets())[1]);
  expect(ticket).toMatchObject({ ok: true, ttl: 900 });
  expect(String(ticket.ve)).toMatch(/^kv_/);
  expect(typeof ticket.toi).toBe('object');

  // A catalog entry opens its tool too, once the player has said so.
  await launcher.mainWindow();
  await launcher.click('Home');
  await launcher.click({ role: 'button', text: 'Songs for you' });
  await launcher.sees({ text: 'The tool opens in a window of its own.' });
  await launcher.click({ name: 'Open tool', within: { role: 'dialog' } });
  await until('the tool window of the entry', async () => (await windowsOf(desktop, 'Note Blocks')) === 1);
  expect(services.requests(`${catalogApi}/tools`)).toHaveLength(1);
});

test('a tool page saves a function, a mod once confirmed and a world of 100 MiB in parts, in flat memory', async ({
  launcher,
  services,
}) => {
  serveTools(services, tools);
  const instance = await instanceWithWorld(launcher);
  const world = zip(
    {
      'Big/level.dat': readFileSync(join(projectDir, 'tests/fixtures/worlds/1.20/level.dat')),
      'Big/region/r.0.0.mca': Buffer.alloc(100 * MiB, 7),
    },
    { stored: true },
  );
  services.file(`${toolSite}/files/big.zip`, world);
  await openTool(launcher, 'banner');

  await inTool(launcher, () =>
    (window as unknown as StandIn).offer({
      type: 'q7:save',
      id: 'f1',
      kind: 'function',
      name: 'spawn.mcfunction',
      text: 'say hi',
    }),
  );
  await launcher.sees('Save this from the tool?');
  // The sheet names the world as the game does; its folder is Home.
  await launcher.sees('saves/1.20_random/datapacks/korvane-tools/');
  await launcher.click({ role: 'button', name: 'Save' });
  const fn = await replyTo(launcher, 'f1');
  expect(fn).toMatchObject({ ok: true, command: '/function korvane:spawn' });

  const jar = zip({ 'fabric.mod.json': '{"schemaVersion":1,"id":"tiny","version":"1"}' });
  await inTool(
    launcher,
    (bytes) =>
      (window as unknown as StandIn).offer({
        type: 'q7:save',
        id: 'm1',
        kind: 'mod',
        name: 'tiny.jar',
        data: new Uint8Array(bytes),
      }),
    [...jar],
  );
  await launcher.sees('This is a mod (.jar) — it runs code in your game. Only save it if you trust this tool.');
  await launcher.screenshotThemes('tool-save-sheet');
  expect(
    await launcher.evaluate(
      () => document.querySelector<HTMLButtonElement>('.tool-sheet .button[data-variant=primary]')!.disabled,
    ),
  ).toBe(true);
  await launcher.click({ role: 'checkbox' });
  await launcher.click({ role: 'button', name: 'Save' });
  expect(await replyTo(launcher, 'm1')).toMatchObject({ ok: true });
  expect(readdirSync(instance.path('mods'))).toEqual(['tiny.jar']);

  const growth = await memoryGrowth(launcher.program.pid, async () => {
    await inTool(launcher, () =>
      (window as unknown as StandIn).sendInParts('w1', 'world', 'Big.zip', '/files/big.zip', 4 * 1024 * 1024),
    );
    await launcher.sees('Received and checked');
    await launcher.click({ role: 'button', name: 'Save' });
    expect(await replyTo(launcher, 'w1')).toMatchObject({ ok: true });
  });
  expect(readdirSync(instance.path('saves')).sort()).toEqual(['Big', 'Home']);
  expect(growth).toBeLessThan(32 * MiB);
});

test('a hostile tool page, framed or shown directly, can neither save without consent nor reach any command', async ({
  launcher,
  services,
  desktop,
}) => {
  serveTools(services, tools);
  const instance = await instanceWithWorld(launcher);
  services.file(
    `${toolSite}/files/small.zip`,
    zip({ 'Small/level.dat': readFileSync(join(projectDir, 'tests/fixtures/worlds/1.20/level.dat')) }),
  );
  await openTool(launcher, 'hostile');

  await launcher.enterFrame('iframe.tool-frame');
  await reachCommands(launcher);
  // Offered whole, replaced, offered in parts and proven by its digest, a world still waits for the player.
  await launcher.evaluate(() => {
    const standIn = window as unknown as StandIn;
    standIn.offer({ type: 'q7:save', id: 'm0', kind: 'mod', name: 'x.jar', text: 'PK' });
    standIn.offer({ type: 'q7:save', id: 'm1', kind: 'mod', name: 'y.jar', text: 'PK' });
  });
  await launcher.evaluate(() =>
    (window as unknown as StandIn).sendInParts('w1', 'world', 'Small.zip', '/files/small.zip', 100),
  );
  await launcher.evaluate(() => (window as unknown as StandIn).nest('https://elsewhere.example/offer'));
  await launcher.evaluate(() => {
    try {
      top!.location.href = 'https://tools.korvane.invalid/taken-over';
    } catch {
      // The frame may not steer the window.
    }
  });
  await launcher.leaveFrame();

  await launcher.sees('Received and checked');
  expect((await replyTo(launcher, 'm1')).error).toBe('cancelled');
  expect((await toolReplies(launcher)).filter(({ id }) => id === 'm0')).toEqual([]);
  await until('the outsider refused', () => launcher.evaluate(() => document.body.dataset.rejected === '1'));
  expect(services.requests(outsiderPage)).toHaveLength(1);
  expect(await launcher.driver.get<string>('url')).toBe('app://localhost/tool.html');
  expect(readdirSync(instance.path('saves'))).toEqual(['Home']);
  expect(readdirSync(instance.path()).includes('mods') ? readdirSync(instance.path('mods')) : []).toEqual([]);

  // The window's own page leaves no room for the maker's: such a page goes to the browser instead.
  await launcher.evaluate((url) => void (location.href = url), `${toolSite}/on-top`);
  await until('the browser', async () => (await desktop.opened()).includes(`${toolSite}/on-top`));
  expect(await launcher.driver.get<string>('url')).toBe('app://localhost/tool.html');

  // Nor does the tool page itself reach more than the tool commands.
  expect((await launcher.call('set_settings', { patch: { theme: 'light' } })).status).toBe(400);
  expect((await launcher.call('accounts_list')).status).toBe(400);

  // Closing the window drops the world that waited in it.
  expect(readdirSync(launcher.path('tmp', 'q7save'))).toHaveLength(1);
  const [hostile] = (await desktop.xdotool('search', '--onlyvisible', '--name', '^Free Diamonds')).split('\n');
  await desktop.xdotool('windowactivate', '--sync', hostile!, 'key', 'alt+F4');
  await until('the waiting world dropped', () => readdirSync(launcher.path('tmp', 'q7save')).length === 0);

  // Shown directly, the maker's page cannot call even those, and leaves for the browser when it goes elsewhere.
  await launcher.mainWindow();
  expect(await launcher.invoke('tool_open', { id: 'models', url: null })).toBe('toolx-models');
  await launcher.switchTo(`${toolSite}/models`);
  await reachCommands(launcher);
  await launcher.evaluate(() => void (location.href = 'https://elsewhere.example/page'));
  await until('the browser', async () => (await desktop.opened()).includes('https://elsewhere.example/page'));
  await launcher.click({ css: '#away' });
  await until('the browser again', async () => (await desktop.opened()).includes('https://elsewhere.example/new'));
  expect(await launcher.driver.get<string>('url')).toContain(`${toolSite}/models`);
});
