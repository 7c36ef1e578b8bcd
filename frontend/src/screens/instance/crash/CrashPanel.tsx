import { useQuery } from '@tanstack/react-query';
import { BookOpen, ExternalLink, FileText, Flag, Search, Wrench } from 'lucide-react';
import { useEffect } from 'react';
import { api } from '../../../api/bridge';
import type { InstanceView, LastCrash, Similar } from '../../../api/generated';
import { textOf } from '../../../i18n';
import { crashChangeText, leftToThePlayer } from '../../../i18n/crashChange';
import { formatDuration } from '../../../i18n/format';
import { bisectQuery, offersSearch } from '../../../stores/bisect';
import { dismissCrash, lastCrashQuery, similarCrashQuery } from '../../../stores/crash';
import { crashHelpPath, helpPage, reportProblem } from '../../../stores/reports';
import { go } from '../../../stores/route';
import { useAppInfo } from '../../../stores/settings';
import { startJob, useActiveJob, useIsBusy } from '../../../stores/tasks';
import { toastError, toastFailure, withoutCrashToastsOf } from '../../../stores/toasts';
import { Button, Note, Tag, useAction } from '../../../ui';
import { CrashReportCard } from '../../reports/ReportDecision';
import type { Action } from '../../../ui/hooks';
import './CrashPanel.css';

const JUST_NOW_S = 60;
const DRIVER_HELP = 'https://help.minecraft.net/';
/** The fixes that the launcher carries out itself; the driver's is the player's to do. */
const AUTOMATIC_FIXES = new Set([
  'remove_jvm_arg',
  'raise_memory',
  'set_java',
  'update_loader',
  'disable_mod',
  'switch_loader_hint',
  'remove_duplicate',
  'repair_files',
  'install_dep',
]);

function heading({ at, fixed }: LastCrash): string {
  if (fixed !== null) return textOf(leftToThePlayer(fixed) ? 'crash.fixAdvice' : 'crash.fixedHead');
  const seconds = Math.max(0, (Date.now() - Date.parse(at)) / 1000);
  const when = seconds < JUST_NOW_S ? textOf('crash.justNow') : textOf('crash.ago', { time: formatDuration(seconds) });
  return textOf('crash.head', { when });
}

const SHOWN_STEPS = 4;

/** A step's text, with its **bold** and `code` spans shown as such. */
function StepText({ text }: { text: string }) {
  return text.split(/(\*\*[^*]+\*\*|`[^`]+`)/).map((part, index) => {
    if (part.startsWith('**') && part.endsWith('**') && part.length > 4)
      return <strong key={index}>{part.slice(2, -2)}</strong>;
    if (part.startsWith('`') && part.endsWith('`') && part.length > 2)
      return <code key={index}>{part.slice(1, -1)}</code>;
    return part;
  });
}

/** A known crash that looks like this one, with what helped others. */
function SimilarCrash({ similar }: { similar: Similar }) {
  return (
    <div className="crash-similar">
      <div className="crash-similar-head">
        <Tag tone="accent">{textOf('crashkv.tag')}</Tag>
        <span className="hint">{textOf(similar.source === 'hub' ? 'crashkv.fromHub' : 'crashkv.fromLocal')}</span>
      </div>
      <strong>{similar.title}</strong>
      {similar.steps.length > 0 && (
        <ol>
          {similar.steps.slice(0, SHOWN_STEPS).map((step, index) => (
            <li key={index}>
              <StepText text={step} />
            </li>
          ))}
        </ol>
      )}
      {similar.url && (
        <Button size="small" variant="ghost" icon={ExternalLink} onClick={() => void api.openKvn({ url: similar.url })}>
          {textOf('crashkv.read')}
        </Button>
      )}
    </div>
  );
}

function Crash({ instance, crash }: { instance: InstanceView; crash: LastCrash }) {
  const { id } = instance;
  const { diagnosis, fixed } = crash;
  useEffect(() => withoutCrashToastsOf(id), [id]);
  const dismiss: Action<[]> = useAction(
    () => dismissCrash(id),
    (error) => toastError(error, dismiss.run),
  );
  const busy = useIsBusy(id);
  const fixing = useActiveJob(id)?.kind === 'fix';
  const changes = fixed ? fixed.split(', ').map(crashChangeText).join(' · ') : '';
  const fix = fixed === null ? diagnosis?.fix : undefined;
  const startFix = () => startJob(() => api.fixLastCrash({ id }));
  const helpSite = useAppInfo()?.helpSite;
  // Finding the mod at fault is offered for any crash not yet fixed: first when no rule explained it, after the log when one did,
  // and not at all where the search's own offer above already makes it.
  const bisectable = fixed === null && instance.loader.loader !== 'vanilla';
  const { data: search } = useQuery({ ...bisectQuery(id), enabled: bisectable });
  const offeredAbove = search !== undefined && offersSearch(crash, search.mods);
  const bisect = (
    <Button size="small" icon={Search} disabled={busy} onClick={() => startJob(() => api.bisectStart({ id }))}>
      {textOf('bisect.start')}
    </Button>
  );
  // Only a crash that no rule explained is compared with known ones.
  const unexplained = fixed === null && !diagnosis;
  const { data: asked, isLoading: looking } = useQuery(similarCrashQuery(id, crash.at, unexplained && !crash.similar));
  const similar = crash.similar ?? asked;

  return (
    <section className="crash-panel" aria-label={textOf('crash.title')}>
      <Note
        tone={fixed === null ? 'bad' : leftToThePlayer(fixed) ? 'warn' : 'accent'}
        title={heading(crash)}
        actions={
          <>
            {bisectable && !diagnosis && !offeredAbove && bisect}
            {fix && AUTOMATIC_FIXES.has(fix.kind) && (
              <Button size="small" variant="primary" icon={Wrench} busy={fixing} disabled={busy} onClick={startFix}>
                {textOf('crash.fix')}
              </Button>
            )}
            {fix?.kind === 'update_gpu_driver' && (
              <Button
                size="small"
                icon={ExternalLink}
                onClick={() => void api.openExternal({ url: fix.args.url ?? DRIVER_HELP })}
              >
                {textOf('crash.driverHow')}
              </Button>
            )}
            <Button size="small" icon={FileText} onClick={() => go({ s: 'instance', id, tab: 'logs' })}>
              {textOf('crash.showLog')}
            </Button>
            {bisectable && diagnosis && bisect}
            <Button size="small" variant="ghost" busy={dismiss.busy} onClick={() => dismiss.run()}>
              {textOf('act.dismiss')}
            </Button>
            <Button
              size="small"
              variant="ghost"
              icon={BookOpen}
              onClick={() => toastFailure(api.openHelp({ url: helpPage(helpSite, crashHelpPath(diagnosis?.ruleId)) }))}
            >
              {textOf('rep.helpArticle')}
            </Button>
            <Button size="small" variant="ghost" icon={Flag} onClick={() => reportProblem(id)}>
              {textOf('help.report')}
            </Button>
          </>
        }
      >
        <p>{diagnosis?.explain || textOf('crash.unknown')}</p>
        {changes && <p className="hint">{changes}</p>}
        {fixed === null && diagnosis?.evidence && <code className="crash-evidence">{diagnosis.evidence}</code>}
        {unexplained && similar && <SimilarCrash similar={similar} />}
        {unexplained && looking && <p className="hint">{textOf('crashkv.looking')}</p>}
      </Note>
      <CrashReportCard crash={crash} />
    </section>
  );
}

/** The instance's last crash, with what is known of its cause; nothing after a run that ended well. */
export function CrashPanel({ instance }: { instance: InstanceView }) {
  const { data } = useQuery(lastCrashQuery(instance.id));
  return data ? <Crash instance={instance} crash={data} /> : null;
}
