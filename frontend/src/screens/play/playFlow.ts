// What every Play button does.
import { api, type ResultOf } from '../../api/bridge';
import { createStore } from '../../stores/store';
import { startJob } from '../../stores/tasks';

export type PlayCheck = ResultOf<'play_check'>;

export const playCheckDialog = createStore<{ id: string; check: PlayCheck } | null>(null);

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
export async function playFlow(id: string): Promise<void> {
  if (checking.has(id)) return;
  checking.add(id);
  const check = await api.playCheck({ id }).catch(() => undefined);
  checking.delete(id);

  if (check && needsAttention(id, check)) playCheckDialog.set({ id, check });
  else startGame(id);
}
