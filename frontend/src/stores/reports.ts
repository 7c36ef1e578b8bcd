import { queryOptions } from '@tanstack/react-query';
import { api, listen } from '../api/bridge';
import type { LastCrash, PendingReportView, Settings } from '../api/generated';
import { invalidate } from './queryClient';
import { keepSettings } from './settings';
import { createStore } from './store';

const STATUS_EVERY_MS = 15_000;

export type ReportChoice = 'once' | 'always' | 'never';

export const reportStatusQuery = queryOptions({
  queryKey: ['reportStatus'],
  queryFn: () => api.reportStatus(),
  refetchInterval: STATUS_EVERY_MS,
});

export const reportPendingQuery = queryOptions({ queryKey: ['reportPending'], queryFn: () => api.reportPending() });

export function reportPreviewQuery(id: string) {
  return queryOptions({ queryKey: ['reportPreview', id], queryFn: () => api.reportPreview({ id }), retry: false });
}

/** Whether the player is asked before a crash report goes. */
export function asksForReports(settings: Settings): boolean {
  return settings.crashReports === 'ask' && settings.telemetry;
}

/**
 * The first waiting report that no crash card asks about and the player has not closed: one of the launcher, or one of
 * an instance whose last crash names another report or none, such as a failed install. `askedOnCard` holds, for each
 * instance, the report that its crash card asks about (null for none); while one is not known yet, nothing is chosen,
 * so that the banner does not show one report and then another.
 */
export function reportForBanner(
  pending: readonly PendingReportView[],
  askedOnCard: ReadonlyMap<string, string | null | undefined>,
  closed: readonly string[],
): PendingReportView | undefined {
  for (const report of pending) {
    if (closed.includes(report.id)) continue;
    if (report.instance === null) return report;
    const asked = askedOnCard.get(report.instance);
    if (asked === undefined) return undefined;
    if (asked !== report.id) return report;
  }
  return undefined;
}

/** What the banner sees of a read of an instance's last crash. */
export interface CrashRead {
  data?: LastCrash | null;
  isError: boolean;
  isFetching: boolean;
  /** When its data was read, as `Date.now()`. */
  dataUpdatedAt: number;
}

/**
 * The report that a crash card asks about: null for none, as when the instance never crashed; undefined until read.
 * After a failed re-read the card still shows what it read, so that stands. A crash brings its report and its record
 * together, and the pending list may answer first: a record older than the list that is being read again may not know
 * yet of the crash that the list's newest report belongs to.
 */
export function askedOnCard(crash: CrashRead | undefined, pendingReadAt: number): string | null | undefined {
  if (crash === undefined) return undefined;
  if (crash.data === undefined) return crash.isError ? null : undefined;
  if (crash.isFetching && crash.dataUpdatedAt < pendingReadAt) return undefined;
  return crash.data?.pendingReport ?? null;
}

export async function invalidateReports(): Promise<void> {
  await invalidate(['lastcrash'], ['reportPending'], ['reportStatus']);
}

export async function decideReport(id: string, choice: ReportChoice): Promise<void> {
  keepSettings(await api.reportDecide({ id, choice }));
  await invalidateReports();
}

/** The report whose content is shown, if any. */
export const reportPreview = createStore<string | null>(null);

/** Asks the report host to open the problem-report form, about an instance or the launcher. */
export function reportProblem(instance: string | null): void {
  window.dispatchEvent(new CustomEvent('q7-report-problem', { detail: instance }));
}

/** The page of the maker's help site under `path`, as "/help/". */
export function helpPage(site: string | undefined, path: string): string {
  return `${site ?? ''}${path}`;
}

export const PRIVACY_PAGE = '/help/crash-reports-and-privacy/';

/** The help article about crashes of a rule, or the general one when the rule is unknown or its id unusual. */
export function crashHelpPath(ruleId: string | undefined): string {
  return ruleId && /^[a-z0-9._]+$/.test(ruleId)
    ? `/help/crash-${ruleId.replace(/[._]/g, '-')}/`
    : '/help/the-game-crashed/';
}

listen('q7-report', ({ instance }) => {
  void invalidate(instance === null ? ['lastcrash'] : ['lastcrash', instance], ['reportPending'], ['reportStatus']);
});
