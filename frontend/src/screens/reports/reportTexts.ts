import type { ErrorInfo, ReportStatus } from '../../api/generated';
import { textOf } from '../../i18n';

const SECONDS_PER_MINUTE = 60;
const DEFAULT_WAIT_S = 3600;

/** The words for a refused report. */
export function failureText({ message, context }: ErrorInfo): string {
  switch (context.reason) {
    case 'report_html_not_allowed':
      return textOf('rp.err.html');
    case 'report_rate_limited': {
      const seconds = Number(context.retryAfter ?? DEFAULT_WAIT_S);
      return textOf('rp.err.rate', { min: Math.max(1, Math.ceil(seconds / SECONDS_PER_MINUTE)) });
    }
    case 'report_network':
      return textOf('rp.err.net');
    case 'reportLength':
      return textOf('rp.descHint');
    default:
      if (context.reason === 'report_bad_value' && context.field === 'email') return textOf('rp.err.email');
      return textOf('rp.err.other', { code: context.reason?.replace(/^report_/, '') || message || '?' });
  }
}

/** Why reports still wait after they were sent: the service asked for a pause, or could not be reached. */
export function stillQueuedText({ backoffUntil }: ReportStatus, nowMs = Date.now()): string {
  if (backoffUntil === null) return textOf('rp.err.net');
  const seconds = backoffUntil - nowMs / 1000;
  return textOf('rp.err.rate', { min: Math.max(1, Math.ceil(seconds / SECONDS_PER_MINUTE)) });
}

/** Whether `a` is a newer version than `b`. */
export function isNewer(a: string, b: string): boolean {
  const parts = (version: string) => {
    const bare = version.replace(/^v/, '');
    const cut = bare.search(/[-+]/);
    const core = (cut < 0 ? bare : bare.slice(0, cut)).split('.');
    // A part that is not a number, such as "1a", counts as 0.
    const numbers = [0, 1, 2].map((i) => (/^\d+$/.test(core[i] ?? '') ? Number(core[i]) : 0));
    return { numbers, pre: cut < 0 ? null : bare.slice(cut + 1) };
  };
  const [x, y] = [parts(a), parts(b)];
  for (let i = 0; i < 3; i++) {
    if (x.numbers[i] !== y.numbers[i]) return (x.numbers[i] ?? 0) > (y.numbers[i] ?? 0);
  }
  if (x.pre === null || y.pre === null) return x.pre === null && y.pre !== null;
  return x.pre > y.pre;
}
