import { QueryObserver } from '@tanstack/react-query';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { fakeBackEnd } from '../../../api/fakeBackEnd';
import { queryClient } from '../../../stores/queryClient';
import { createServer, CREATE_SETTLES_MS, START_SETTLES_MS, startServer } from './hostActions';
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

it.each([
  ['a start', 'host_start', () => startServer('paper-1-21-1'), START_SETTLES_MS, true],
  ['a creation', 'host_create', () => createServer(spec), CREATE_SETTLES_MS, false],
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
