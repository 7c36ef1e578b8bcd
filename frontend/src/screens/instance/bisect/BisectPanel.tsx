import { useQuery } from '@tanstack/react-query';
import { Search, Square } from 'lucide-react';
import { useEffect } from 'react';
import { api, listen } from '../../../api/bridge';
import type { BisectReport, InstanceView, RoundInfo } from '../../../api/generated';
import { type TextKey, textOf } from '../../../i18n';
import { formatDuration } from '../../../i18n/format';
import { afterBisectAction, bisectEstimateQuery, bisectQuery, offersSearch } from '../../../stores/bisect';
import { updateContent } from '../../../stores/content';
import { dismissCrash, lastCrashQuery } from '../../../stores/crash';
import { invalidate } from '../../../stores/queryClient';
import { bisectPercent, bisectRoundText } from '../../../stores/progressLabel';
import { startJob, useActiveJob, useBisectRound } from '../../../stores/tasks';
import { pushToast, toastError } from '../../../stores/toasts';
import { Button, Note, ProgressBar, useAction } from '../../../ui';
import type { Action } from '../../../ui/hooks';
import './BisectPanel.css';

function Offer({ instance, crashAt, mods }: { instance: InstanceView; crashAt: string; mods: number }) {
  const { id } = instance;
  const { data: estimate } = useQuery(bisectEstimateQuery(id, crashAt));
  const busy = useActiveJob(id) !== undefined;
  const dismiss: Action<[]> = useAction(
    () => dismissCrash(id),
    (error) => toastError(error, dismiss.run),
  );
  let heading = textOf('bisect.askEstimating');
  if (estimate) {
    heading =
      estimate.minutes <= 1
        ? textOf('bisect.ask1', { n: estimate.rounds })
        : textOf('bisect.ask', { n: estimate.rounds, m: estimate.minutes });
  }
  const basis =
    estimate?.startupSecs == null
      ? textOf('bisect.askBasisNoStart', { mods: estimate?.mods ?? mods })
      : textOf('bisect.askBasis', { mods: estimate.mods, secs: Math.round(estimate.startupSecs) });
  return (
    <Note
      title={heading}
      actions={
        <>
          <Button
            size="small"
            variant="primary"
            icon={Search}
            disabled={busy}
            onClick={() => startJob(() => api.bisectStart({ id }))}
          >
            {textOf('bisect.start')}
          </Button>
          <Button size="small" variant="ghost" busy={dismiss.busy} onClick={() => dismiss.run()}>
            {textOf('act.dismiss')}
          </Button>
        </>
      }
    >
      <p>{basis}</p>
    </Note>
  );
}

function Running({ id, round }: { id: string; round: RoundInfo | null }) {
  const cancel: Action<[]> = useAction(
    () => api.bisectCancel({ id }),
    (error) => toastError(error, cancel.run),
  );
  const heading = round ? bisectRoundText(round) : textOf('bisect.preparing');
  return (
    <Note
      title={heading}
      actions={
        <Button size="small" icon={Square} busy={cancel.busy} onClick={() => cancel.run()}>
          {textOf('bisect.cancel')}
        </Button>
      }
    >
      {round && <p>{textOf(`bisect.phase.${round.phase}` as TextKey, { on: round.enabled, total: round.total })}</p>}
      <ProgressBar percent={round ? Math.round(bisectPercent(round)) : undefined} label={heading} />
      <p className="hint">{textOf('bisect.explain')}</p>
    </Note>
  );
}

function foundHeading({ culprits }: BisectReport): string {
  const names = culprits.map(({ name, file }) => name ?? file);
  if (names.length === 1) return textOf('bisect.found1', { name: names[0] });
  if (names.length === 2) return textOf('bisect.found2', { a: names[0], b: names[1] });
  return textOf('bisect.foundN', { n: names.length });
}

function Result({ instance, report }: { instance: InstanceView; report: BisectReport }) {
  const { id, name } = instance;
  const found = report.outcome === 'found';
  const one = report.culprits.length === 1;
  const busy = useActiveJob(id) !== undefined;
  const act = (work: () => Promise<unknown>) => async () => {
    await work();
    await afterBisectAction(id);
  };
  const disable: Action<[]> = useAction(
    act(() => api.bisectDisable({ id })),
    (error) => toastError(error, disable.run),
  );
  const dismiss: Action<[]> = useAction(
    act(() => api.bisectDismiss({ id })),
    (error) => toastError(error, dismiss.run),
  );
  const update: Action<[]> = useAction(
    async () => {
      const [updates, rows] = await Promise.all([api.checkUpdates({ id }), api.contentRows({ id })]);
      const files = new Set(report.culprits.map(({ file }) => `mods/${file}`));
      const sha1s = rows.filter((row) => files.has(row.file) && updates[row.sha1]).map((row) => row.sha1);
      if (sha1s.length === 0) pushToast({ kind: 'warn', title: textOf('bisect.noUpdate') });
      else updateContent(id, name, sha1s);
      await afterBisectAction(id);
    },
    (error) => toastError(error, update.run),
  );
  const stats = textOf(report.rounds === 1 ? 'bisect.stats1' : 'bisect.stats', {
    rounds: report.rounds,
    time: formatDuration(report.secs),
    mods: report.totalMods,
  });
  let restored = '';
  if (report.restoredIdentical !== null) {
    restored = textOf(report.restoredIdentical ? 'bisect.restored' : 'bisect.restoredDiff');
  }
  return (
    <Note
      tone={found ? 'warn' : 'accent'}
      title={found ? foundHeading(report) : textOf(`bisect.result.${report.outcome}` as TextKey)}
      actions={
        <>
          {found && (
            <>
              <Button size="small" variant="primary" busy={disable.busy} disabled={busy} onClick={() => disable.run()}>
                {textOf(one ? 'bisect.disable1' : 'bisect.disableN')}
              </Button>
              <Button size="small" busy={update.busy} disabled={busy} onClick={() => update.run()}>
                {textOf('bisect.update')}
              </Button>
            </>
          )}
          <Button size="small" variant="ghost" busy={dismiss.busy} onClick={() => dismiss.run()}>
            {textOf(found ? 'bisect.keep' : 'act.dismiss')}
          </Button>
        </>
      }
    >
      {found && (
        <ul className="bisect-culprits">
          {report.culprits.map(({ file, name: shown }) => (
            <li key={file}>
              <strong>{shown ?? file}</strong>
              {shown && <code>{file}</code>}
            </li>
          ))}
        </ul>
      )}
      <p className="hint">{[stats, restored].filter(Boolean).join(' ')}</p>
      {found && <p>{textOf(one ? 'bisect.offer1' : 'bisect.offerN')}</p>}
    </Note>
  );
}

/** The offer to search for the mod that crashes the game, the search under way, or what it found. */
export function BisectPanel({ instance }: { instance: InstanceView }) {
  const { id } = instance;
  const vanilla = instance.loader.loader === 'vanilla';
  const { data: status } = useQuery({ ...bisectQuery(id), enabled: !vanilla });
  const { data: crash } = useQuery({ ...lastCrashQuery(id), enabled: !vanilla });
  const job = useActiveJob(id);
  const searching = job?.kind === 'bisect';
  const round = useBisectRound(id);

  useEffect(
    () =>
      listen('q7-bisect', ({ instance: of }) => {
        if (of === id) void invalidate(['bisect', id]);
      }),
    [id],
  );

  if (vanilla || !status) return null;
  let shown = null;
  if (searching) shown = <Running id={id} round={round ?? status.running} />;
  else if (status.report) shown = <Result instance={instance} report={status.report} />;
  else if (crash && offersSearch(crash, status.mods) && job === undefined) {
    shown = <Offer instance={instance} crashAt={crash.at} mods={status.mods} />;
  }
  return (
    shown && (
      <section className="bisect-panel" aria-label={textOf('bisect.start')}>
        {shown}
      </section>
    )
  );
}
