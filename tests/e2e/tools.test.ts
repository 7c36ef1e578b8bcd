import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { projectDir } from '../services/cache';
import { catalogApi } from '../services/catalog';
import { serveTools, toolSite } from '../services/tools';
import { expect, test, until, zip } from './rig';
import { createInstance, type Instance } from './rig/instances';
import type { Launcher, Services } from './rig';

const MiB = 1024 * 1024;

const tools = [
  { id: 'banner', title: 'Banner Maker', summary: 'Banners and shields', frame: 'ok', save: 'banner' },
  { id: 'song', title: 'Note Blocks', category: 'Music', summary: 'Songs for note blocks', frame: 'ok' },
  { id: 'hostile', title: 'Free Diamonds', frame: 'ok', save: 'world' },
  { id: 'models', title: 'Model Studio', category: 'Blockbench: Models', summary: 'Entity models' },
];

/** The peak of the launcher's memory so far, in bytes. */
function peakMemory(pid: number): number {
  return Number(/^VmHWM:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))![1]) * 1024;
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
}) => {
  serveTools(services, tools);
  heads(services);
  await createInstance(launcher);

  await launcher.click('Tools');
  await launcher.sees('Banner Maker');
  expect(await launcher.texts({ css: '.tool-group > h2' })).toEqual(['Music 1', 'Tools 2', 'Blockbench 1']);
  await launcher.sees({ name: 'Own window', within: { css: '.tool-card', text: 'Model Studio' } });
  await launcher.type('Search tools', 'shield');
  await launcher.seesNo('Note Blocks');
  await launcher.type('Search tools', '');
  await launcher.screenshotThemes('tools');

  await launcher.click({ role: 'button', text: 'Cake head' });
  await launcher.sees('Command for Cake head copied');
  expect(await launcher.evaluate(() => (window as { __q7Head?: string }).__q7Head)).toBe(
    '/give @p minecraft:player_head[profile={name:"Cake"}]',
  );

  const before = (await launcher.windows()).length;
  await launcher.click({ name: 'Open', within: { css: '.tool-card', text: 'Banner Maker' } });
  await until('a tool window', async () => (await launcher.windows()).length === before + 1);
  expect(await launcher.invoke('tool_open', { id: 'banner', url: null })).toBe('tool-banner');
  expect(await launcher.windows()).toHaveLength(before + 1);

  await launcher.switchTo('app://localhost/tool.html');
  await launcher.sees('This tool can save to your instance');
  await launcher.screenshotThemes('tool-window');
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
  await launcher.sees('saves/Home/datapacks/korvane-tools/');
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
  expect(
    await launcher.evaluate(
      () => document.querySelector<HTMLButtonElement>('.tool-sheet .button[data-variant=primary]')!.disabled,
    ),
  ).toBe(true);
  await launcher.click({ role: 'checkbox' });
  await launcher.click({ role: 'button', name: 'Save' });
  expect(await replyTo(launcher, 'm1')).toMatchObject({ ok: true });
  expect(readdirSync(instance.path('mods'))).toEqual(['tiny.jar']);

  const peak = peakMemory(launcher.program.pid);
  await inTool(launcher, () =>
    (window as unknown as StandIn).sendInParts('w1', 'world', 'Big.zip', '/files/big.zip', 4 * 1024 * 1024),
  );
  await launcher.sees('Received and checked');
  await launcher.click({ role: 'button', name: 'Save' });
  expect(await replyTo(launcher, 'w1')).toMatchObject({ ok: true });
  expect(readdirSync(instance.path('saves')).sort()).toEqual(['Big', 'Home']);
  expect(peakMemory(launcher.program.pid) - peak).toBeLessThan(32 * MiB);
});
