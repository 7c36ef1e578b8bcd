import type { LogLine } from '../api/generated';
import { createStore, useStorePart } from './store';

export const MOST_LIVE_LINES = 20_000;

/** What each instance's game has printed since it last started. */
export const liveLogs = createStore<ReadonlyMap<string, readonly LogLine[]>>(new Map());

/** One entry for each line on the screen: a stack trace comes as a single text. */
export function splitLines(lines: readonly LogLine[]): LogLine[] {
  return lines.flatMap(({ level, text }) => text.split(/\r?\n/).map((line) => ({ level, text: line })));
}

function setLiveLog(instance: string, lines: readonly LogLine[]): void {
  liveLogs.set(new Map(liveLogs.get()).set(instance, lines));
}

export function clearLiveLog(instance: string): void {
  setLiveLog(instance, []);
}

export function appendLiveLog(instance: string, lines: readonly LogLine[]): void {
  const added = splitLines(lines.slice(-MOST_LIVE_LINES));
  setLiveLog(instance, (liveLogs.get().get(instance) ?? []).concat(added).slice(-MOST_LIVE_LINES));
}

export function useLiveLog(instance: string): readonly LogLine[] | undefined {
  return useStorePart(liveLogs, (logs) => logs.get(instance));
}
