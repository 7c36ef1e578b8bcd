// An instance's settings while they are being edited.
import type { ArgsOf } from '../../../api/bridge';
import type { InstanceView } from '../../../api/generated';
import { MB_PER_GB } from '../../../i18n/format';

export const DEFAULT_WINDOW = { width: '854', height: '480' };
export const LEAST_WINDOW = { width: 320, height: 240 };

/** Null would mean "unchanged"; a size too small to use clears the setting. */
const NO_WINDOW: [number, number] = [0, 0];

export interface Draft {
  name: string;
  /** Null for automatic. */
  memoryGb: number | null;
  java: InstanceView['java'];
  jvmArgs: string;
  /** As typed; null for the game's default. */
  window: { width: string; height: string } | null;
  prereleaseUpdates: boolean;
}

export interface DraftProps {
  draft: Draft;
  edit: (change: Partial<Draft>) => void;
}

export function draftOf({ name, memoryMb, java, jvmArgs, window, prereleaseUpdates }: InstanceView): Draft {
  return {
    name,
    memoryGb: memoryMb ? memoryMb / MB_PER_GB : null,
    java,
    jvmArgs: jvmArgs.join(' '),
    window: window && { width: String(window[0]), height: String(window[1]) },
    prereleaseUpdates,
  };
}

function windowSize(typed: Draft['window']): [number, number] {
  if (!typed) return NO_WINDOW;
  const side = (which: 'width' | 'height') =>
    Math.max(LEAST_WINDOW[which], Math.round(Number(typed[which] || DEFAULT_WINDOW[which])));
  return [side('width'), side('height')];
}

/** Only what was edited, so that saving never undoes what a crash fix or a hand edit changed meanwhile. */
export function patchOf({ memoryGb, window, ...rest }: Partial<Draft>): ArgsOf<'update_instance'>['patch'] {
  return {
    ...rest,
    memoryMb: memoryGb === undefined ? undefined : Math.round((memoryGb ?? 0) * MB_PER_GB),
    window: window === undefined ? undefined : windowSize(window),
  };
}
