import { beforeEach, expect, it, vi } from 'vitest';
import { fakeBackEnd, refusal } from '../../../../tests/support/fakeBackEnd';
import type { Job } from '../../stores/tasks';
import {
  acceptPerf,
  afterPerfJob,
  type PlayCheck,
  perfSuggestDialog,
  playCheckDialog,
  playFirstGame,
  playFlow,
  silenceWarnings,
} from './playFlow';

const LOW_RAM = { code: 'lowRam', totalMb: 2048 } as const;
const OLD_GL = { have: '2.1', need: '3.2', renderer: 'old', suggest: null };
const FINE: PlayCheck = { compat: null, platformLabel: 'Linux x64', mc: '1.21', ram: [], gl: null, suggest: [] };

beforeEach(() => {
  const stored = new Map<string, string>();
  vi.stubGlobal('localStorage', { getItem: stored.get.bind(stored), setItem: stored.set.bind(stored) });
});

/** Clicks Play twice in quick succession. No `check` stands for one that fails. */
async function play(check?: object): Promise<{ asked: boolean; started: number }> {
  const backEnd = fakeBackEnd();
  backEnd.answer('play', 1);
  backEnd.answer('play_check', check ?? refusal('offline'));
  playCheckDialog.set(null);
  await Promise.all([playFlow('pack'), playFlow('pack')]);
  return { asked: playCheckDialog.get() !== null, started: backEnd.count('play') };
}

const STARTED = { asked: false, started: 1 };
const ASKED = { asked: true, started: 0 };

it('starts one game when the check passes or fails, and none on an unsupported platform', async () => {
  expect(await play(FINE)).toEqual(STARTED);
  expect(await play()).toEqual(STARTED);
  expect(await play({ ...FINE, compat: { status: 'unsupported' } })).toEqual(ASKED);
});

it("leaves a new player's first game to the offered level, and otherwise starts it without a check", async () => {
  const backEnd = fakeBackEnd();
  const sent = () => backEnd.sent.map(({ command }) => command);
  backEnd.answer('perf_suggest', { suggest: true });
  backEnd.answer('play', 1);
  perfSuggestDialog.set(null);
  await playFirstGame('first');
  expect([sent(), perfSuggestDialog.get()?.id]).toEqual([['perf_suggest'], 'first']);

  perfSuggestDialog.set(null);
  backEnd.answer('perf_suggest', { suggest: false });
  await playFirstGame('first');
  await new Promise((resolve) => setTimeout(resolve));
  expect(sent().slice(1)).toEqual(['perf_suggest', 'play']);
});

it('keeps quiet about silenced warnings until a new one joins them', async () => {
  const check = { ...FINE, ram: [LOW_RAM] };
  expect(await play(check)).toEqual(ASKED);
  silenceWarnings('pack', check);
  expect(await play(check)).toEqual(STARTED);
  expect(await play({ ...check, gl: OLD_GL })).toEqual(ASKED);
});

it('starts the game once after the offered level, and never after a level that failed', async () => {
  const backEnd = fakeBackEnd();
  const sent = () => backEnd.sent.map(({ command }) => command);
  backEnd.answer('perf_suggest', { suggest: true });
  backEnd.answer('play_check', FINE);
  backEnd.answer('set_perf_level', 2);
  backEnd.answer('play', 3);
  const perfJob = (state: Job['state']): Job => ({
    id: 1,
    started: 0,
    kind: 'perf',
    instanceId: 'pack',
    title: 'Pack',
    state,
    error: null,
    notes: [],
    pid: null,
    logFile: null,
  });
  const settle = () => new Promise((resolve) => setTimeout(resolve));

  await playFlow('pack');
  expect(perfSuggestDialog.get()?.id).toBe('pack');
  acceptPerf('pack');
  await settle();
  afterPerfJob(perfJob('failed'));
  afterPerfJob(perfJob('done'));
  await settle();
  expect(sent()).toEqual(['perf_suggest', 'set_perf_level']);

  acceptPerf('pack');
  await settle();
  afterPerfJob(perfJob('done'));
  afterPerfJob(perfJob('done'));
  await settle();
  expect(sent().slice(2)).toEqual(['set_perf_level', 'play_check', 'play']);
});
