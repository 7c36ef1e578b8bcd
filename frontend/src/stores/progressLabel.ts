import { textOf } from '../i18n';
import { formatBytes, formatDuration, joinFacts } from '../i18n/format';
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

/** "Downloading libraries 40% · 2.1 MB/s · 12 s left". */
export function progressLabel({ stage, bytes }: Job): ProgressLabel {
  const name = textOf(`stage.${stage?.stage ?? 'preparing'}`);
  const percent = percentOf(bytes) ?? percentOf(stage);
  return { text: joinFacts(percent === undefined ? name : `${name} ${Math.floor(percent)}%`, ...pace(bytes)), percent };
}
