import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Events, TaskInfo } from '../api/generated';
import { finishedToasts } from './finishedToasts';
import { liveLogs, MOST_LIVE_LINES } from './liveLog';
import { manualDownloadsDialog } from './manualDownloads';
import { progressLabel } from './progressLabel';
import { bisectRounds, startTaskStore, taskStore, track } from './tasks';
import { pushToast, toasts, withoutCrashToastsOf } from './toasts';

const answers = new Map<string, TaskInfo[]>();

function emit<Name extends keyof Events>(name: Name, detail: Events[Name]): void {
  window.dispatchEvent(new CustomEvent(name, { detail }));
}

function task(fields: Partial<TaskInfo>): TaskInfo {
  const nothing = { error: null, notes: [], pid: null, logFile: null };
  return { id: 1, kind: 'launch', instanceId: 'pack', title: 'Pack', state: 'running', ...nothing, ...fields };
}

const failed = (context: Record<string, string> = {}) =>
  task({ state: 'failed', error: { code: 'process', message: 'm', context } });

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('window', new EventTarget());
  vi.stubGlobal('fetch', (url: string) => Promise.resolve(Response.json(answers.get(new URL(url).pathname) ?? [])));
  answers.clear();
  taskStore.set([]);
  toasts.set([]);
  manualDownloadsDialog.set(null);
  startTaskStore();
});

it('takes in the jobs from before the page, without undoing a newer event', async () => {
  answers.set('/list_tasks', [task({ id: 1 }), task({ id: 2 })]);
  answers.set('/take_missed_tasks', [task({ id: 3, kind: 'install', state: 'done' })]);
  startTaskStore();
  emit('q7-task', task({ id: 2, state: 'playing' }));

  await vi.waitFor(() => expect(taskStore.get().map(({ state }) => state)).toEqual(['done', 'playing', 'running']));
  expect(toasts.get()).toMatchObject([{ title: 'Pack is ready to play' }]);
});

it('labels progress by bytes, and by items again in the next stage', () => {
  const label = () => progressLabel(taskStore.get()[0]!);
  emit('q7-task', task({}));
  expect(label()).toEqual({ text: 'Preparing' });

  emit('q7-progress', { kind: 'stage', id: 1, stage: 'java', done: 0, total: 4 });
  emit('q7-progress', { kind: 'bytes', id: 1, done: 2048, total: 8192, bps: 1024 });
  expect(label()).toEqual({ text: 'Downloading Java 25% · 1 KB/s · 6 s left', percent: 25 });

  emit('q7-progress', { kind: 'stage', id: 1, stage: 'assets', done: 1, total: 2 });
  expect(label()).toEqual({ text: 'Downloading game assets 50%', percent: 50 });
});

it('labels a search for the broken mod by its starts, kept for its instance until the search ends', () => {
  vi.setSystemTime(5000);
  const label = () => progressLabel(taskStore.get()[0]!, bisectRounds.get().get('pack'));
  emit('q7-task', task({ kind: 'bisect' }));
  vi.setSystemTime(9000);
  expect(label()).toEqual({ text: 'Getting ready to search' });

  const round = { instance: 'pack', phase: 'half', enabled: 4, total: 8 };
  emit('q7-bisect', { ...round, round: 1, estimate: 4 });
  expect(label()).toEqual({ text: 'Start 1 of about 4', percent: 25 });
  emit('q7-bisect', { ...round, round: 5, estimate: 4 });
  expect(label()).toEqual({ text: 'Start 5 of about 5', percent: 100 });

  emit('q7-task', task({ kind: 'bisect', notes: ['bisect:found'] }));
  expect(taskStore.get()[0]?.started).toBe(5000);
  emit('q7-task', task({ kind: 'bisect', state: 'done', notes: ['bisect:found'] }));
  expect(bisectRounds.get().has('pack')).toBe(false);
});

it("keeps the newest lines of the instance's current game", () => {
  const texts = () =>
    liveLogs
      .get()
      .get('pack')
      ?.map(({ text }) => text);
  emit('q7-task', task({}));
  emit('q7-log', { id: 1, lines: [{ level: 'info', text: 'earlier game' }] });
  emit('q7-task', task({ state: 'playing' }));
  emit('q7-log', { id: 1, lines: [{ level: 'warn', text: 'a\nb' }] });
  emit('q7-log', { id: 9, lines: [{ level: 'warn', text: 'unknown job' }] });
  expect(texts()).toEqual(['a', 'b']);

  emit('q7-log', { id: 1, lines: Array.from({ length: MOST_LIVE_LINES - 1 }, () => ({ level: 'info', text: 'x' })) });
  expect(texts()).toHaveLength(MOST_LIVE_LINES);
  expect(texts()?.[0]).toBe('b');
});

it('shows four toasts at most, and good news only briefly', () => {
  for (const title of ['1', '2', '3', '4']) pushToast({ kind: 'bad', title });
  pushToast({ kind: 'ok', title: '5' });
  vi.runAllTimers();
  expect(toasts.get().map(({ title }) => title)).toEqual(['2', '3', '4']);
});

describe('a finished job', () => {
  it('offers its retry once, even when it failed before the command had answered', () => {
    const retry = vi.fn();
    emit('q7-task', failed());
    emit('q7-task', failed());
    track(1, retry);
    expect(toasts.get()).toMatchObject([{ kind: 'bad', title: 'Starting Pack failed', retry }]);
  });

  it('shows a diagnosis without retry or details', () => {
    track(1, vi.fn());
    emit('q7-task', failed({ diagnosis: 'Out of memory', log: '/logs/pack/a.log' }));
    const [toast] = toasts.get();
    expect(toast).toMatchObject({ title: 'Pack crashed', body: 'Out of memory', logs: '/logs/pack/a.log' });
    expect([toast?.retry, toast?.error]).toEqual([undefined, undefined]);
  });

  it("that kept a pack's new instance says why", () => {
    emit(
      'q7-task',
      task({
        kind: 'import',
        state: 'failed',
        error: { code: 'hashMismatch', message: 'm', context: { kept: 'pack', keptFor: 'worlds' } },
      }),
    );
    expect(toasts.get()).toMatchObject([
      { kind: 'bad', body: "The new instance was kept: it holds worlds that the modpack didn't bring." },
    ]);
  });

  it('gives way to the crash panel of its instance, while that is shown', () => {
    let id = 10;
    const crashOf = (instanceId: string, context: Record<string, string>) =>
      task({
        id: ++id,
        instanceId,
        title: instanceId,
        state: 'failed',
        error: { code: 'process', message: 'm', context },
      });
    emit('q7-task', crashOf('pack', { diagnosis: 'Out of memory' }));
    emit('q7-task', crashOf('other', { reason: 'gameCrashed' }));
    emit('q7-task', task({ id: 9, kind: 'install', state: 'failed', error: null }));
    const stop = withoutCrashToastsOf('pack');
    emit('q7-task', crashOf('pack', { bisect: 'auto' }));
    expect(toasts.get().map(({ title }) => title)).toEqual(['Starting other failed', 'Installing Pack failed']);
    stop();
    emit('q7-task', crashOf('pack', { reason: 'gameCrashed' }));
    expect(toasts.get()).toHaveLength(3);
  });

  it('that left files to the browser opens their dialog with no screen listening, also after the tray', async () => {
    answers.set('/take_missed_tasks', [
      task({ id: 3, kind: 'modpack', instanceId: null, state: 'done', notes: ['instance:made', 'cfmanual:2'] }),
    ]);
    startTaskStore();
    await vi.waitFor(() => expect(manualDownloadsDialog.get()).toBe('made'));

    emit('q7-task', task({ id: 4, kind: 'content', state: 'failed', notes: ['cfmanual:1'] }));
    emit('q7-task', task({ id: 5, kind: 'content', state: 'done', notes: ['cfmanual:0'] }));
    expect(manualDownloadsDialog.get()).toBe('made');
    emit('q7-task', task({ id: 6, kind: 'content', state: 'done', notes: ['cfmanual:1'] }));
    expect(manualDownloadsDialog.get()).toBe('pack');
  });

  it('tells of the notes that follow the exit of a game', () => {
    emit('q7-task', task({ state: 'exited' }));
    expect(toasts.get()).toEqual([]);
    emit('q7-task', task({ state: 'exited', notes: ['skinFailed'] }));
    expect(toasts.get()).toMatchObject([{ kind: 'warn' }]);
  });

  it.each<[TaskInfo['kind'], string[], object[]]>([
    [
      'content',
      ['deps:2', 'warn:a: b', 'warn:needsOff?mod=A%20B&needs=c%3Fd'],
      [
        {
          kind: 'warn',
          title: 'Pack installed, with 2 dependencies',
          body: 'a: b\nA B needs c?d, which is switched off.',
        },
      ],
    ],
    [
      'modpack',
      ['instance:pack', 'cfpack:3/1/0', 'warn:x'],
      [
        {
          kind: 'warn',
          title: 'Pack is ready to play',
          body: '3 files from CurseForge, 1 from Modrinth and 0 from Korvane.\nx',
        },
      ],
    ],
    [
      'update',
      [
        'updated:1',
        'warn:updateFailed?mod=a.jar&reason=cfDisabled&message=disabled',
        'warn:updateFailed?mod=b.jar&reason=&message=HTTP%20404',
      ],
      [
        {
          kind: 'warn',
          title: 'Pack: 1 updated',
          body:
            "a.jar couldn't be updated. CurseForge is temporarily unavailable. Try again later — Modrinth and Korvane still work.\n" +
            "b.jar couldn't be updated. HTTP 404",
        },
      ],
    ],
    ['content', ['cfmanual:1'], []],
    [
      'content',
      [
        'file:schematics/castle (2).schem',
        'warn:schematicKept?file=castle.schem&other=castle%20%282%29.schem',
        'warn:schematicNeedInstalled?mod=litematica',
      ],
      [
        {
          kind: 'warn',
          body:
            'Your own castle.schem stays as it was; this schematic was saved as castle (2).schem.\n' +
            'litematica was installed as well: this schematic needs it.',
        },
      ],
    ],
    ['cfmanual', ['cfadopted:1', 'cfleft:2'], []],
    ['importdir', ['mods:1', 'worlds:3'], [{ kind: 'ok', body: '1 mod and 3 worlds were copied.' }]],
    ['fix', ['change:disabled:mods/a.jar', 'change:odd:x'], [{ kind: 'ok', body: 'Switched off a.jar\nodd:x' }]],
    [
      'repair',
      ['checked:4', 'fixed:0', 'unrepaired:a.jar'],
      [{ kind: 'warn', body: "Checked 4 files and repaired 0.\nCouldn't repair: a.jar" }],
    ],
    ['bisect', ['bisect:found', 'culprit:A', 'culprit:B'], [{ kind: 'warn', body: 'A + B' }]],
    [
      'perf',
      ['perf:low', 'installed:1', 'removed:0', 'options:3', 'kept:sodium', 'kept:lithium'],
      [
        {
          kind: 'ok',
          title: 'Performance level: Low',
          body: 'Mods added: 1. Mods removed: 0. Game options changed: 3.\nYour own copies were left as they are: sodium, lithium.',
        },
      ],
    ],
    [
      'perf',
      ['perf:quality', 'installed:0', 'removed:0', 'options:0', 'warn:installFailed?mod=iris&reason=no%20network'],
      [
        {
          kind: 'warn',
          body: "Mods added: 0. Mods removed: 0. Game options changed: 0.\niris couldn't be installed: no network",
        },
      ],
    ],
    ['server', ['stopped'], []],
  ])('of kind %s words the notes %j', (kind, notes, expected) => {
    expect(finishedToasts(task({ kind, notes, state: 'done' }))).toMatchObject(expected);
  });
});
