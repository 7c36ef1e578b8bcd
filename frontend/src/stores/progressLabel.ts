import { textOf } from '../i18n';
import { formatBytes, formatDuration, joinFacts } from '../i18n/format';
import type { RoundInfo } from '../api/generated';
import type { Job } from './tasks';

interface ProgressLabel {
  text: string;
  /** Absent while the size of the work is unknown. */
  percent?: number;
}

function percentOf(work: { done: number; total: number } | undefined): number | undefined {
  return work && work.total > 0 ? Math.min(100, (100 * work.done) / work.total) : undefined;
}

function pace(bytes: Job['bytes']): string[] {
  if (!bytes || bytes.bps <= 0) return [];
  const speed = `${formatBytes(bytes.bps)}/s`;
  const remaining = bytes.total - bytes.done;
  return remaining > 0 ? [speed, textOf('bar.left', { t: formatDuration(remaining / bytes.bps) })] : [speed];
}

/** "Start 3 of about 5": the estimate grows with a search that takes longer than it said. */
export function bisectRoundText({ round, estimate }: RoundInfo): string {
  return textOf('bisect.round', { round, estimate: Math.max(estimate, round) });
}

export function bisectPercent({ round, estimate }: RoundInfo): number {
  return Math.min(100, (100 * round) / Math.max(estimate, round));
}

/** "Downloading libraries 40% · 2.1 MB/s · 12 s left"; a search for a broken mod tells its `round`. */
export function progressLabel({ kind, instanceId, stage, bytes }: Job, round?: RoundInfo): ProgressLabel {
  if (kind === 'bisect' && instanceId !== null) {
    return round
      ? { text: bisectRoundText(round), percent: bisectPercent(round) }
      : { text: textOf('bisect.preparing') };
  }
  const name = textOf(`stage.${stage?.stage ?? 'preparing'}`);
  const percent = percentOf(bytes) ?? percentOf(stage);
  return { text: joinFacts(percent === undefined ? name : `${name} ${Math.floor(percent)}%`, ...pace(bytes)), percent };
}
