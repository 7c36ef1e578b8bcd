// What every Play button does.
import { api, type ResultOf } from '../../api/bridge';
import { createStore } from '../../stores/store';
import { type Job, startJob } from '../../stores/tasks';

export type PlayCheck = ResultOf<'play_check'>;
type PerfOffer = ResultOf<'perf_suggest'>;

export const playCheckDialog = createStore<{ id: string; check: PlayCheck } | null>(null);
export const perfSuggestDialog = createStore<{ id: string; offer: PerfOffer } | null>(null);

/** The instances whose game starts once their low level is applied. */
const playAfterPerf = new Set<string>();

/** The instances whose check is under way, so that a double click starts one game. */
const checking = new Set<string>();

const storageKey = (id: string) => `q7.playwarn.${id}`;

/** Names a set of warnings, so that silencing it does not silence a new one. Empty when there are none. */
function playWarnSignature({ ram, gl }: PlayCheck): string {
  return [...ram.map(({ code }) => code), ...(gl ? ['gl'] : [])].sort().join(',');
}

function silencedWarnings(id: string): string | null {
  try {
    return localStorage.getItem(storageKey(id));
  } catch {
    return null;
  }
}

export function silenceWarnings(id: string, check: PlayCheck): void {
  try {
    localStorage.setItem(storageKey(id), playWarnSignature(check));
  } catch {
    // Without storage the warnings show again next time.
  }
}

export function isBlocked(check: PlayCheck): boolean {
  return check.compat?.status === 'unsupported';
}

function needsAttention(id: string, check: PlayCheck): boolean {
  const signature = playWarnSignature(check);
  return isBlocked(check) || (signature !== '' && signature !== silencedWarnings(id));
}

/** Starts the game without asking anything. */
export function startGame(id: string): void {
  startJob(() => api.play({ id }));
}

/** Starts the game unless the check has something to say first. A check that fails never stands in the way. */
async function checkThenPlay(id: string): Promise<void> {
  if (checking.has(id)) return;
  checking.add(id);
  const check = await api.playCheck({ id }).catch(() => undefined);
  checking.delete(id);

  if (check && needsAttention(id, check)) playCheckDialog.set({ id, check });
  else startGame(id);
}

/**
 * On a weak machine, offers an instance that has not been played the low performance level. Answers whether the
 * start is left to someone else: the offer's dialog, or a click before this one that is still asking.
 */
async function offersPerf(id: string): Promise<boolean> {
  if (checking.has(id)) return true;
  checking.add(id);
  const offer = await api.perfSuggest({ id }).catch(() => undefined);
  checking.delete(id);

  if (offer?.suggest !== true) return false;
  perfSuggestDialog.set({ id, offer });
  return true;
}

/** What every Play button does. */
export async function playFlow(id: string): Promise<void> {
  if (!(await offersPerf(id))) await checkThenPlay(id);
}

/**
 * A new player's first game: the level is offered as before any first game, but no check is made, for its version
 * was chosen as one that runs here.
 */
export async function playFirstGame(id: string): Promise<void> {
  if (!(await offersPerf(id))) startGame(id);
}

/** The player declined the offer, which is not made again. */
export function declinePerf(id: string): void {
  perfSuggestDialog.set(null);
  void api.perfDismiss({ id }).catch(() => undefined);
  void checkThenPlay(id);
}

/** The player took the offer: the game starts once the level is applied. */
export function acceptPerf(id: string): void {
  perfSuggestDialog.set(null);
  playAfterPerf.add(id);
  const apply = () =>
    api.setPerfLevel({ id, level: 'low' }).catch((error: unknown) => {
      playAfterPerf.delete(id);
      throw error;
    });
  startJob(apply, () => acceptPerf(id));
}

/** Called for every job that ends. A failed level starts no game, now or after a later level. */
export function afterPerfJob({ kind, instanceId, state }: Job): void {
  if (kind !== 'perf' || instanceId === null || !playAfterPerf.delete(instanceId)) return;
  if (state === 'done') void checkThenPlay(instanceId);
}
