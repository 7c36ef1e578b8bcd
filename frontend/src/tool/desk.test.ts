// The tool page as the framed tool meets it: its messages in, the page's answers and save commands out.
import { beforeEach, describe, expect, test, vi } from 'vitest';
import type { ToolSession } from '../api/generated';
import { cancelOffer, desk, saveOffer, startDesk } from './desk';

const site = 'https://tools.korvane.invalid';
const session: ToolSession = {
  tool: { id: 'banner', title: 'Banner Maker', url: `${site}/banner` } as ToolSession['tool'],
  protocol: {
    name: 'q7-save',
    version: 1,
    kinds: { world: ['.zip'], banner: ['.png'], command: [] },
    max_bytes: null,
    trusted_origins: [],
    embed_param: '',
  },
  theme: 'dark',
  language: 'en',
  domain: 'korvane.invalid',
  files_domain: 'kvnfiles.invalid',
};

interface Call {
  command: string;
  body: unknown;
  headers: Record<string, string>;
}

/** A command's answer that the test gives when it chooses. */
function held<Value>() {
  let give!: (value: Value) => void;
  const answer = new Promise<Value>((resolve) => (give = resolve));
  return { answer, give };
}

let calls: Call[];
let replies: Record<string, unknown>[];
let answers: Map<string, (call: Call) => unknown>;
const frame = { postMessage: (message: Record<string, unknown>) => replies.push(message) };

/** An answer made of promises alone, so that one turn of the timers lets every step that follows it run. */
async function answer(call: Call): Promise<Pick<Response, 'ok' | 'json'>> {
  calls.push(call);
  const value: unknown = await (answers.get(call.command) ?? (() => null))(call);
  return { ok: true, json: () => Promise.resolve(value) };
}

function fromTool(data: Record<string, unknown>, origin = site): void {
  window.dispatchEvent(Object.assign(new Event('message'), { data: { v: 1, ...data }, origin, source: frame }));
}

const sent = (command: string) => calls.filter((call) => call.command === command);
const repliesTo = (id: string) => replies.filter((reply) => reply.id === id);
/** Lets the page's promises and the chain of parts settle. */
const settle = () => new Promise((done) => setTimeout(done, 0));

beforeEach(async () => {
  calls = [];
  replies = [];
  let tokens = 0;
  answers = new Map<string, (call: Call) => unknown>([
    ['tool_session', () => session],
    ['list_instances', () => [{ id: 'pack', name: 'Pack', mc: '1.21.1', loader: { loader: 'fabric', version: null } }]],
    ['list_worlds', () => ({ worlds: [] })],
    ['tool_save_begin', () => `t${++tokens}`],
    ['tool_save_chunk', ({ body }) => (body as Uint8Array).length],
  ]);
  vi.stubGlobal('window', new EventTarget());
  vi.stubGlobal('document', { body: { dataset: {} } });
  vi.stubGlobal('fetch', (url: string, init: RequestInit) =>
    answer({
      command: new URL(url).pathname.slice(1),
      body: typeof init.body === 'string' ? JSON.parse(init.body) : init.body,
      headers: init.headers as Record<string, string>,
    }),
  );
  desk.set({ canSave: false, instances: [], worlds: [], saving: false, modConfirmed: false });
  await startDesk(() => frame as unknown as Window);
});

describe('the tool page', () => {
  test('hears only its own frame on the maker site, and counts the refused', () => {
    const outsider = { postMessage: () => undefined };
    window.dispatchEvent(Object.assign(new Event('message'), { data: { v: 1, type: 'q7:hello' }, origin: site }));
    window.dispatchEvent(
      Object.assign(new Event('message'), { data: { v: 1, type: 'q7:hello' }, origin: site, source: outsider }),
    );
    fromTool({ type: 'q7:hello' }, 'http://tools.korvane.invalid');
    fromTool({ type: 'q7:hello' }, 'https://a.tools.korvane.invalid');
    fromTool({ type: 'q7:save', id: 'x'.repeat(65), kind: 'banner', name: 'b.png', text: 'x' });
    fromTool({ type: 'q7:hello', v: 2 });
    expect(replies).toEqual([]);
    expect(document.body.dataset.rejected).toBe('4');

    fromTool({ type: 'q7:hello' });
    expect(replies).toMatchObject([{ type: 'q7:hello', kinds: ['world', 'banner', 'command'], auth: 1, v: 1 }]);
  });

  test('drops the parts of a cancelled transfer, even when a new one comes under the same id', async () => {
    const firstPart = held<number>();
    answers.set('tool_save_chunk', ({ headers }) => (headers['x-q7-chunk'] === 't1:0' ? firstPart.answer : null));
    fromTool({ type: 'q7:save-begin', id: 'w', kind: 'world', name: 'w.zip', size: 3 });
    await settle();
    fromTool({ type: 'q7:save-chunk', id: 'w', seq: 0, data: new Uint8Array([1]) });
    fromTool({ type: 'q7:save-chunk', id: 'w', seq: 1, data: new Uint8Array([2]) });
    await settle();
    cancelOffer();
    fromTool({ type: 'q7:save-begin', id: 'w', kind: 'world', name: 'w.zip', size: 3 });
    await settle();
    firstPart.give(1);
    await settle();

    // The second part of the first transfer never reaches the second one.
    expect(sent('tool_save_chunk').map(({ headers }) => headers['x-q7-chunk'])).toEqual(['t1:0']);
    expect(sent('tool_save_abort').map(({ body }) => body)).toEqual([{ token: 't1' }]);
    expect(repliesTo('w').map(({ type, seq, error }) => [type, seq ?? error])).toEqual([
      ['q7:ack', -1],
      ['q7:saved', 'cancelled'],
      ['q7:ack', -1],
    ]);
    expect(desk.get().offer?.chunk).toEqual({ token: 't2', got: 0, done: false });
  });

  test('refuses a begin while an earlier one still waits for its token', async () => {
    const token = held<string>();
    answers.set('tool_save_begin', () => token.answer);
    fromTool({ type: 'q7:save-begin', id: 'a', kind: 'world', name: 'a.zip', size: 3 });
    fromTool({ type: 'q7:save-begin', id: 'b', kind: 'world', name: 'b.zip', size: 3 });
    await settle();
    expect(sent('tool_save_begin')).toHaveLength(1);
    expect(repliesTo('b')).toMatchObject([
      { type: 'q7:saved', ok: false, error: 'rejected', message: 'another file is still being received' },
    ]);

    token.give('t9');
    await settle();
    expect(repliesTo('a')).toMatchObject([{ type: 'q7:ack', seq: -1, max_chunk: 4 * 1024 * 1024 }]);
    expect(desk.get().offer).toMatchObject({ id: 'a', chunk: { token: 't9' } });
  });

  test('a whole offer that comes while a begin waits for its token takes its place, and says so', async () => {
    const token = held<string>();
    answers.set('tool_save_begin', () => token.answer);
    fromTool({ type: 'q7:save-begin', id: 'a', kind: 'world', name: 'a.zip', size: 3 });
    fromTool({ type: 'q7:save-chunk', id: 'a', seq: 0, data: new Uint8Array([1]) });
    fromTool({ type: 'q7:save', id: 'b', kind: 'banner', name: 'b.png', data: new Uint8Array([1, 2]) });
    token.give('t9');
    await settle();

    expect(repliesTo('a')).toMatchObject([{ type: 'q7:saved', ok: false, error: 'cancelled' }]);
    expect(sent('tool_save_abort').map(({ body }) => body)).toEqual([{ token: 't9' }]);
    expect(sent('tool_save_chunk')).toEqual([]);
    expect(desk.get().offer).toMatchObject({ id: 'b', name: 'b.png', size: 2 });
  });

  test('a bad part ends its transfer, and later parts of it are dropped without an answer', async () => {
    fromTool({ type: 'q7:save-begin', id: 'w', kind: 'world', name: 'w.zip', size: 5 * 1024 * 1024 });
    await settle();
    fromTool({ type: 'q7:save-chunk', id: 'w', seq: 0, data: new Uint8Array(4 * 1024 * 1024 + 1) });
    fromTool({ type: 'q7:save-chunk', id: 'w', seq: 1, data: new Uint8Array([1]) });
    fromTool({ type: 'q7:save-chunk', id: 'other', seq: 0, data: new Uint8Array([1]) });
    await settle();

    expect(repliesTo('w')).toMatchObject([
      { type: 'q7:ack', seq: -1 },
      { type: 'q7:saved', ok: false, error: 'rejected', message: 'bad part' },
    ]);
    expect(repliesTo('other')).toMatchObject([{ type: 'q7:saved', ok: false, error: 'rejected' }]);
    expect(sent('tool_save_chunk')).toEqual([]);
    expect(sent('tool_save_abort').map(({ body }) => body)).toEqual([{ token: 't1' }]);
    expect(desk.get().offer).toBeUndefined();
  });

  test('takes a link only from the maker site or a host under its file domain', async () => {
    answers.set('tool_probe_size', () => 2048);
    const links = [
      ['l1', `${site}/files/banner.png`, true],
      ['l2', 'https://eu.kvnfiles.invalid/banner.png', true],
      ['l3', 'https://kvnfiles.invalid/banner.png', false],
      ['l4', 'https://example.com/banner.png', false],
      ['l5', 'http://tools.korvane.invalid/banner.png', false],
    ] as const;
    for (const [id, url, taken] of links) {
      fromTool({ type: 'q7:save', id, kind: 'banner', url });
      await settle();
      expect(desk.get().offer?.id === id, url).toBe(taken);
      if (taken) expect(desk.get().offer).toMatchObject({ name: 'banner.png', size: 2048, probing: false });
      else expect(repliesTo(id), url).toMatchObject([{ error: 'rejected' }]);
    }
  });

  test('saves what the player confirmed, where the player chose, and keeps an offer that came meanwhile', async () => {
    const saved = held<{ path: string; extra: string[] }>();
    answers.set('tool_save', () => saved.answer);
    const copied: string[] = [];
    vi.stubGlobal('navigator', { clipboard: { writeText: (text: string) => Promise.resolve(void copied.push(text)) } });
    fromTool({ type: 'q7:save', id: 'c', kind: 'command', data: new TextEncoder().encode('say hé') });
    expect(desk.get().offer).toMatchObject({ name: 'commands.txt', text: 'say hé', size: 7 });
    const saving = saveOffer(() => undefined);
    fromTool({ type: 'q7:save', id: 'b', kind: 'banner', name: 'b.png', data: new Uint8Array([1]) });
    saved.give({ path: 'korvane/commands.txt', extra: [] });
    await saving;

    const [call] = sent('tool_save');
    expect(JSON.parse(decodeURIComponent(call!.headers['x-q7-save']!))).toEqual({
      kind: 'command',
      name: 'commands.txt',
      instance: 'pack',
      world: null,
      origin: site,
      url: null,
      mod_confirmed: false,
      chunk: null,
    });
    expect(new TextDecoder().decode(call!.body as Uint8Array)).toBe('say hé');
    expect(copied).toEqual(['say hé']);
    expect(repliesTo('c')).toMatchObject([{ type: 'q7:saved', ok: true, path: 'korvane/commands.txt' }]);
    expect(desk.get()).toMatchObject({ saving: false, offer: { id: 'b' } });
  });
});
