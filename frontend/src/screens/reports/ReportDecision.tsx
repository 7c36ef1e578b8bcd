import { useQueries, useQuery } from '@tanstack/react-query';
import { X } from 'lucide-react';
import { useState } from 'react';
import { api } from '../../api/bridge';
import type { KnownIssue, LastCrash, PendingReportView } from '../../api/generated';
import { textOf } from '../../i18n';
import { lastCrashQuery } from '../../stores/crash';
import {
  askedOnCard,
  asksForReports,
  decideReport,
  helpPage,
  PRIVACY_PAGE,
  type ReportChoice,
  reportForBanner,
  reportPendingQuery,
  reportPreview,
  reportPreviewQuery,
} from '../../stores/reports';
import { updateNow } from '../../stores/appUpdate';
import { useAppInfo, useSettings } from '../../stores/settings';
import { createStore, useStore } from '../../stores/store';
import { toastError, toastFailure } from '../../stores/toasts';
import { Button, Dialog, IconButton, Note } from '../../ui';
import { isNewer } from './reportTexts';
import './reports.css';

const CHOICES: readonly ReportChoice[] = ['once', 'always', 'never'];
const CHOICE_TEXT = { once: 'rep.send', always: 'rep.always', never: 'rep.never' } as const;

/** Send this one, always, never, and a look at what would go. */
function DecisionButtons({ id, size }: { id: string; size?: 'small' }) {
  const [busy, setBusy] = useState<ReportChoice | null>(null);
  const decide = (choice: ReportChoice) => {
    setBusy(choice);
    decideReport(id, choice)
      .catch((thrown: unknown) => toastError(thrown))
      .finally(() => setBusy(null));
  };
  return (
    <>
      {CHOICES.map((choice) => (
        <Button
          key={choice}
          size={size ?? 'small'}
          variant={choice === 'once' ? 'primary' : choice === 'never' ? 'ghost' : undefined}
          busy={busy === choice}
          disabled={busy !== null}
          onClick={() => decide(choice)}
        >
          {textOf(CHOICE_TEXT[choice])}
        </Button>
      ))}
      <Button size="small" variant="ghost" onClick={() => reportPreview.set(id)}>
        {textOf('rep.what')}
      </Button>
    </>
  );
}

function KnownIssueBox({ issue }: { issue: KnownIssue }) {
  const version = useAppInfo()?.version ?? '0.0.0';
  const fixed = issue.status === 'fixed' && issue.fixedIn !== null && isNewer(issue.fixedIn, version);
  const { url } = issue;
  return (
    <Note
      tone="accent"
      title={fixed ? textOf('rep.knownFixed', { v: issue.fixedIn }) : textOf('rep.known')}
      actions={
        (fixed || url) && (
          <>
            {fixed && (
              <Button size="small" variant="primary" onClick={() => void updateNow().catch(toastError)}>
                {textOf('rep.updateNow')}
              </Button>
            )}
            {url && (
              <Button size="small" variant="ghost" onClick={() => toastFailure(api.openHelp({ url }))}>
                {textOf('rep.readMore')}
              </Button>
            )}
          </>
        )
      }
    >
      {issue.title && <p>{issue.title}</p>}
      {issue.workaround && (
        <>
          <p className="hint">{textOf('rep.workaround')}</p>
          <p className="report-workaround" lang="en" dir="ltr">
            {issue.workaround}
          </p>
        </>
      )}
    </Note>
  );
}

/** The report part of an instance's last crash: the known issue, and the question or what became of the report. */
export function CrashReportCard({ crash }: { crash: LastCrash }) {
  const settings = useSettings();
  const { pendingReport, queuedReport, reportId, knownIssue } = crash;
  let state = null;
  if (pendingReport && asksForReports(settings)) {
    state = (
      <Note tone="accent" title={textOf('rep.askTitle')} actions={<DecisionButtons id={pendingReport} />}>
        <p>{textOf('rep.askBody')}</p>
      </Note>
    );
  } else if (queuedReport && !reportId) {
    state = <p className="hint">{textOf('rep.queued')}</p>;
  } else if (reportId) {
    state = <p className="hint selectable">{textOf('rep.sent', { id: reportId })}</p>;
  }
  return (
    <>
      {knownIssue && <KnownIssueBox issue={knownIssue} />}
      {state}
    </>
  );
}

/** The reports whose banner the player closed; they stay closed until the page reloads, whatever else is rebuilt. */
const closedBanners = createStore<readonly string[]>([]);

/** For each instance of `pending`, the report that its crash card asks about: null for none, undefined until read. */
function useAskedOnCards(
  pending: readonly PendingReportView[] | undefined,
  pendingReadAt: number,
): ReadonlyMap<string, string | null | undefined> {
  const instances = [...new Set(pending?.flatMap(({ instance }) => (instance === null ? [] : [instance])))];
  return useQueries({
    queries: instances.map((id) => lastCrashQuery(id)),
    combine: (crashes) => new Map(instances.map((id, i) => [id, askedOnCard(crashes[i], pendingReadAt)])),
  });
}

/** A report that waits for consent and that no crash card asks about, over every screen. */
export function AppReportBanner() {
  const settings = useSettings();
  const closed = useStore(closedBanners);
  const { data, dataUpdatedAt } = useQuery({ ...reportPendingQuery, enabled: asksForReports(settings) });
  const askedOnCards = useAskedOnCards(data, dataUpdatedAt);
  const report = data && reportForBanner(data, askedOnCards, closed);
  if (!report || !asksForReports(settings)) return null;
  const what = textOf(`rep.kind.${report.kind}` as 'rep.kind.game_crash');
  return (
    <div className="report-banner" role="status">
      <Note
        tone="accent"
        title={textOf('rep.askTitle')}
        actions={
          <>
            <DecisionButtons id={report.id} size="small" />
            <IconButton
              icon={X}
              size="small"
              label={textOf('act.close')}
              onClick={() => closedBanners.set([...closed, report.id])}
            />
          </>
        }
      >
        <p>
          {report.instance === null
            ? textOf('rep.askBodyApp', { what })
            : textOf('rep.askBodyInstance', { what, name: report.instanceName ?? report.instance })}
        </p>
      </Note>
    </div>
  );
}

function Preview({ id }: { id: string }) {
  const { data, error } = useQuery(reportPreviewQuery(id));
  const site = useAppInfo()?.helpSite;
  const close = () => reportPreview.set(null);
  return (
    <Dialog
      title={textOf('rep.previewTitle')}
      subtitle={textOf('rep.previewSub', { endpoint: data?.endpoint ?? '…' })}
      size="large"
      onClose={close}
      actions={
        <>
          <Button variant="ghost" onClick={() => toastFailure(api.openHelp({ url: helpPage(site, PRIVACY_PAGE) }))}>
            {textOf('rep.privacyLink')}
          </Button>
          <Button variant="primary" onClick={close}>
            {textOf('act.close')}
          </Button>
        </>
      }
    >
      <h3 className="report-heading">{textOf('rep.previewJson')}</h3>
      <pre className="report-text selectable" lang="en" dir="ltr">
        {error ? error.message : (data?.json ?? '…')}
      </pre>
      <h3 className="report-heading">{textOf('rep.previewLog')}</h3>
      {data && !data.log ? (
        <p className="hint">{textOf('rep.noLog')}</p>
      ) : (
        <pre className="report-text selectable" lang="en" dir="ltr">
          {data?.log ?? '…'}
        </pre>
      )}
    </Dialog>
  );
}

export function ReportPreviewDialog() {
  const id = useStore(reportPreview);
  return id ? <Preview id={id} /> : null;
}
