import { textOf } from '../../i18n';
import { formatBytes, joinFacts } from '../../i18n/format';
import { progressLabel } from '../../stores/progressLabel';
import { isActive, type Job, useActiveJob, useBisectRound, useJobs } from '../../stores/tasks';
import { Popover, ProgressBar, usePopover } from '../../ui';

/** A job's label over its bar. A running game reads `playingText`. */
function JobMeter({ job, playingText }: { job: Job; playingText: string }) {
  const playing = job.state === 'playing';
  const round = useBisectRound(job.instanceId);
  const { text, percent } = playing ? { text: playingText, percent: 100 } : progressLabel(job, round);
  return (
    <span className="job-meter">
      <span className="hint truncate">{text}</span>
      <ProgressBar label={job.title} percent={percent} tone={playing ? 'ok' : 'accent'} />
    </span>
  );
}

function Download({ job }: { job: Job }) {
  const { kind, title, state, file, bytes } = job;
  return (
    <div className="download">
      <strong className="truncate">{textOf(`task.${kind}`, { title })}</strong>
      <JobMeter job={job} playingText={textOf('bar.playing')} />
      {state === 'running' && (
        <div className="download-facts">
          {/* Its folders say little: those of the store are digests. */}
          <span className="grow truncate" title={file}>
            {file?.split('/').at(-1)}
          </span>
          {bytes && bytes.total > 0 && `${formatBytes(bytes.done)} / ${formatBytes(bytes.total)}`}
        </div>
      )}
    </div>
  );
}

/** The progress of the job that matters most now; a click lists all of them. */
export function JobProgress({ instance }: { instance?: string }) {
  const active = useJobs().filter(isActive);
  const job = useActiveJob(instance) ?? active.find(({ state }) => state === 'running');
  const { trigger, opened } = usePopover();

  return (
    <>
      <button type="button" className="bar-item bar-progress" title={textOf('bar.tasks')} {...trigger}>
        {job ? (
          <JobMeter job={job} playingText={joinFacts(textOf('bar.playing'), job.title)} />
        ) : (
          instance && <span className="hint truncate">{textOf('bar.ready')}</span>
        )}
      </button>
      {opened && (
        <Popover className="downloads" label={textOf('bar.tasks')} align="end" {...opened}>
          <h3>{textOf('bar.tasks')}</h3>
          {active.length === 0 && <p className="download hint">{textOf('bar.noTasks')}</p>}
          {active.map((each) => (
            <Download key={each.id} job={each} />
          ))}
        </Popover>
      )}
    </>
  );
}
