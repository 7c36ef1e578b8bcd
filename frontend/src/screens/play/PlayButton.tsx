import { Play, Square } from 'lucide-react';
import { api } from '../../api/bridge';
import { type TextKey, textOf } from '../../i18n';
import { type Job, useActiveJob, useJobs } from '../../stores/tasks';
import { toastFailure } from '../../stores/toasts';
import { Button, useAction } from '../../ui';
import { playFlow } from './playFlow';

function busyLabel({ kind, stage }: Job): TextKey {
  if (kind === 'bisect') return 'bar.bisecting';
  return kind === 'launch' && stage?.stage === 'launch' ? 'bar.launching' : 'bar.installing';
}

/** Plays the instance, or stops the game that is running, be it this instance's or another's. */
export function PlayButton({ instance }: { instance?: string }) {
  const games = useJobs().filter(({ state }) => state === 'playing');
  const ownJob = useActiveJob(instance);
  const game = ownJob ? games.find(({ instanceId }) => instanceId === instance) : games[0];
  const play = useAction(playFlow);
  const look = { className: 'bar-play', size: 'large' } as const;

  if (game?.instanceId) {
    const id = game.instanceId;
    return (
      <Button {...look} icon={Square} title={game.title} onClick={() => toastFailure(api.stopGame({ id }))}>
        {textOf('bar.stop')}
      </Button>
    );
  }
  if (ownJob) {
    return (
      <Button {...look} busy>
        {textOf(busyLabel(ownJob))}
      </Button>
    );
  }
  return (
    <Button
      {...look}
      variant="play"
      icon={Play}
      busy={play.busy}
      disabled={!instance}
      onClick={() => instance && play.run(instance)}
    >
      {textOf('bar.play')}
    </Button>
  );
}
