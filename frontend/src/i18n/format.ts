import { currentLanguage, textOf } from '.';

const KB = 1024;
const MB = KB * KB;
const GB = KB * MB;
const MINUTE_S = 60;
const HOUR_S = 60 * MINUTE_S;
const COMPACT_FROM = 1000;

export const MB_PER_GB = 1024;

/** Digits as the texts around them write them, also where the language's own default is another set (Arabic). */
const DIGITS = { numberingSystem: 'latn' } as const;

export function formatNumber(value: number, maximumFractionDigits = 0): string {
  return value.toLocaleString(currentLanguage().locale, { ...DIGITS, maximumFractionDigits });
}

/** "950", "1.2K", "34M". */
export function formatCount(count: number): string {
  if (count < COMPACT_FROM) return formatNumber(count);
  return count.toLocaleString(currentLanguage().locale, { ...DIGITS, notation: 'compact', maximumFractionDigits: 1 });
}

export function formatBytes(bytes: number): string {
  if (bytes >= GB) return `${formatNumber(bytes / GB, 1)} GB`;
  if (bytes >= MB) return `${formatNumber(bytes / MB, 1)} MB`;
  if (bytes >= KB) return `${formatNumber(bytes / KB)} KB`;
  return `${formatNumber(bytes)} B`;
}

/** An amount of memory as a number of gigabytes, without the unit. */
export function formatGb(megabytes: number): string {
  return formatNumber(megabytes / MB_PER_GB, 1);
}

export function formatDuration(seconds: number): string {
  if (seconds >= HOUR_S) return textOf('time.h', { n: formatNumber(seconds / HOUR_S, 1) });
  if (seconds >= MINUTE_S) return textOf('time.min', { n: formatNumber(seconds / MINUTE_S) });
  return textOf('time.s', { n: formatNumber(Math.max(1, seconds)) });
}

/** Takes a timestamp text or milliseconds since 1970. What is no date gives an empty text. */
export function formatDate(time: string | number): string {
  const date = new Date(time);
  if (Number.isNaN(date.getTime())) return '';
  return date.toLocaleDateString(currentLanguage().locale, {
    ...DIGITS,
    year: 'numeric',
    month: 'short',
    day: 'numeric',
  });
}

export function formatDateTime(time: number): string {
  return new Date(time).toLocaleString(currentLanguage().locale, {
    ...DIGITS,
    dateStyle: 'medium',
    timeStyle: 'short',
  });
}

/** A path or a name to put into a sentence. In a right-to-left language it keeps its own direction there, so that the
 *  sentence does not carry a leading "/" or a closing "!" to its other end. */
export function isolated(text: string): string {
  return currentLanguage().dir === 'rtl' ? `\u2068${text}\u2069` : text;
}

type Piece = string | false | null | undefined;

/** The facts that are there, on one line: "Fabric 1.21 · 12 mods". */
export function joinFacts(...facts: Piece[]): string {
  return facts.filter(Boolean).join(' · ');
}

export function joinLines(...lines: Piece[]): string {
  return lines.filter(Boolean).join('\n');
}

/** The last name of a path. */
export function fileName(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}
