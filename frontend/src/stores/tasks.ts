// The page's mirror of the back end's jobs.
import { useEffect, useEffectEvent } from 'react';
import { api, listen } from '../api/bridge';
import { ignoreFailure } from '../api/errors';
import type { Events, RoundInfo, TaskInfo } from '../api/generated';
import { finishedToasts } from './finishedToasts';
import { appendLiveLog, clearLiveLog } from './liveLog';
import { offerManualDownloadsOf } from './manualDownloads';
import { invalidate } from './queryClient';
import { createStore, useStore, useStorePart } from './store';
import { pushToast, toastFailure, toasts } from './toasts';

type Progress = Events['q7-progress'];
type ProgressOf<Kind> = Extract<Progress, { kind: Kind }>;

/** A job's record with the latest progress report of each kind. */
export interface Job extends TaskInfo {
  /** When the page first heard of the job, in ms since 1970. */
  started: number;
  stage?: ProgressOf<'stage'>;
  bytes?: ProgressOf<'bytes'>;
  file?: string;
}

/** What a finished job may have changed, each cached under its name and the instance's id. */
const INSTANCE_CACHES = ['instance', 'content', 'updates', 'lastlog', 'lastcrash', 'worlds', 'bisect', 'shareReport'];
const KINDS_THAT_SELECT_AN_INSTANCE: TaskInfo['kind'][] = ['import', 'modpack', 'importdir', 'share'];

/** Newest first. */
export const taskStore = createStore<readonly Job[]>([]);
/** The round of each instance's search for a broken mod, while it runs. */
export const bisectRounds = createStore<ReadonlyMap<string, RoundInfo>>(new Map());
const retries = new Map<number, () => void>();
const finishListeners = new Set<(job: Job) => void>();

export function isActive({ state }: TaskInfo): boolean {
  return state === 'running' || state === 'playing';
}

function findJob(id: number): Job | undefined {
  return taskStore.get().find((job) => job.id === id);
}

function keepJob(job: Job): void {
  taskStore.set([job, ...taskStore.get().filter(({ id }) => id !== job.id)].sort((a, b) => b.id - a.id));
}

function taskFinished(job: Job): void {
  for (const toast of finishedToasts(job)) {
    pushToast(toast.retryOfJob === undefined ? toast : { ...toast, retry: retries.get(job.id) });
  }
  offerManualDownloadsOf(job);
  finishListeners.forEach((listener) => listener(job));
}

/** The instance that a job worked on, or the one that it made. */
function instanceOf({ instanceId, notes }: Job): string | null {
  return instanceId ?? notes.find((note) => note.startsWith('instance:'))?.slice('instance:'.length) ?? null;
}

function refreshAfter(job: Job): void {
  if (KINDS_THAT_SELECT_AN_INSTANCE.includes(job.kind)) void invalidate(['settings']);
  const instanceId = instanceOf(job);
  if (instanceId !== null) void invalidate(['myservers'], ...INSTANCE_CACHES.map((name) => [name, instanceId]));
}

/** The record of a job that the page hears of now, or first heard of earlier. */
function jobOf(task: TaskInfo): Job {
  return { started: Date.now(), ...findJob(task.id), ...task };
}

function forgetRound(instance: string): void {
  const rounds = new Map(bisectRounds.get());
  if (rounds.delete(instance)) bisectRounds.set(rounds);
}

function onTask(task: TaskInfo): void {
  const before = findJob(task.id);
  const job = jobOf(task);
  keepJob(job);
  void invalidate(['instances']);
  if (job.state === 'playing' && job.instanceId !== null) clearLiveLog(job.instanceId);
  if (isActive(job)) return;
  if (job.kind === 'bisect' && job.instanceId !== null) forgetRound(job.instanceId);

  // A record told of again is news only when it brings notes that were not there.
  refreshAfter(job);
  if (job.state !== before?.state || job.notes.length > before.notes.length) taskFinished(job);
}

function onProgress(progress: Progress): void {
  const job = findJob(progress.id);
  if (!job) return;
  if (progress.kind === 'bytes') keepJob({ ...job, bytes: progress });
  if (progress.kind === 'file') keepJob({ ...job, file: progress.path });
  if (progress.kind === 'stage') {
    keepJob({ ...job, stage: progress, bytes: progress.stage === job.stage?.stage ? job.bytes : undefined });
  }
}

function onBisect({ instance, ...round }: Events['q7-bisect']): void {
  bisectRounds.set(new Map(bisectRounds.get()).set(instance, round));
}

function onLog({ id, lines }: Events['q7-log']): void {
  const instance = findJob(id)?.instanceId;
  if (instance) appendLiveLog(instance, lines);
}

async function adoptEarlierJobs(): Promise<void> {
  for (const task of await api.listTasks()) if (!findJob(task.id)) keepJob(jobOf(task));
}

/** Tells of the jobs that ended while the launcher was in the tray. */
async function announceMissedJobs(): Promise<void> {
  for (const task of await api.takeMissedTasks()) {
    const job = { ...jobOf(task), started: Date.now() };
    keepJob(job);
    taskFinished(job);
  }
}

/** Called once for the page. */
export function startTaskStore(): void {
  listen('q7-task', onTask);
  listen('q7-progress', onProgress);
  listen('q7-bisect', onBisect);
  listen('q7-log', onLog);
  ignoreFailure(adoptEarlierJobs());
  ignoreFailure(announceMissedJobs());
}

/** Registers what the Retry button does should the job fail. */
export function track(id: number, retry: () => void): void {
  retries.set(id, retry);
  // A job can fail before the answer of the command that started it arrives.
  toasts.set(toasts.get().map((toast) => (toast.retryOfJob === id ? { ...toast, retry } : toast)));
}

/**
 * Sends a command that starts a job (or answers null for none). Whether the command or the job fails,
 * a toast says so and offers `retry`, by default the same command again.
 */
export function startJob(command: () => Promise<number | null>, retry = (): void => startJob(command)): void {
  toastFailure(
    command().then((id) => id !== null && track(id, retry)),
    retry,
  );
}

export function useJobs(): readonly Job[] {
  return useStore(taskStore);
}

function activeJobOf(jobs: readonly Job[], instance: string | undefined): Job | undefined {
  return jobs.find((job) => job.instanceId === instance && isActive(job));
}

/** The newest job of the instance that is running or playing. */
export function useActiveJob(instance: string | undefined): Job | undefined {
  return useStorePart(taskStore, (jobs) => activeJobOf(jobs, instance));
}

/** The round of the instance's search for a broken mod, as its last event told it. */
export function useBisectRound(instance: string | null | undefined): RoundInfo | undefined {
  return useStorePart(bisectRounds, (rounds) => (instance ? rounds.get(instance) : undefined));
}

/** Whether the instance has an active job. Unlike `useActiveJob`, it ignores progress reports. */
export function useIsBusy(instance: string): boolean {
  return useStorePart(taskStore, (jobs) => activeJobOf(jobs, instance) !== undefined);
}

/** For what follows a job beyond its toast, such as a dialog. Failed jobs are reported too. */
export function useJobFinished(handler: (job: Job) => void): void {
  const onFinished = useEffectEvent(handler);
  useEffect(() => {
    const listener = (job: Job) => onFinished(job);
    finishListeners.add(listener);
    return () => void finishListeners.delete(listener);
  }, []);
}
