import { QueryObserver } from '@tanstack/react-query';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { fakeBackEnd } from '../../../../../tests/support/fakeBackEnd';
import { queryClient } from '../../../stores/queryClient';
import { createServer, startServer } from './hostActions';
import { hostListQuery } from './queries';

beforeEach(() => {
  vi.useFakeTimers();
  queryClient.clear();
});
afterEach(() => vi.useRealTimers());

const spec = {
  name: 'Paper 1.21.1',
  software: 'paper',
  mc: '1.21.1',
  eula: true,
  memoryMb: 2048,
  javaVendor: null,
  offline: true,
};
/** More than the fake back end takes to answer. */
const ANSWER_MS = 100;

// The server's own start takes about this long to show: a start marks it starting, a creation makes its folder.
it.each([
  ['a start', 'host_start', () => startServer('paper-1-21-1'), 1500, true],
  ['a creation', 'host_create', () => createServer(spec), 2000, false],
])('after %s the list is read again once the job has taken the server', async (_, command, act, settlesMs, waits) => {
  const back = fakeBackEnd();
  back.answer(command, 7);
  back.answer('host_list', []);
  const leave = new QueryObserver(queryClient, hostListQuery).subscribe(() => undefined);
  await vi.advanceTimersByTimeAsync(0);
  expect(back.count('host_list')).toBe(1);

  let settled = false;
  void act().then(() => (settled = true));
  await vi.advanceTimersByTimeAsync(settlesMs - ANSWER_MS);
  expect([back.count('host_list'), settled]).toEqual([1, !waits]);
  await vi.advanceTimersByTimeAsync(ANSWER_MS);
  expect(back.count('host_list')).toBe(2);
  expect(settled).toBe(true);
  leave();
});
