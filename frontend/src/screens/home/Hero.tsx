import { LibraryBig, Play } from 'lucide-react';
import type { ReactNode } from 'react';
import type { InstanceView } from '../../api/generated';
import { countText, textOf } from '../../i18n';
import { formatDuration, joinFacts } from '../../i18n/format';
import { instanceTag } from '../../stores/instances';
import { go } from '../../stores/route';
import { useIsBusy } from '../../stores/tasks';
import { Button, Landscape, useAction } from '../../ui';
import { playFlow } from '../play/playFlow';
import './Hero.css';

function Banner({ seed, children }: { seed: string; children: ReactNode }) {
  return (
    <section className="hero">
      <Landscape seed={seed} />
      <div className="hero-text">{children}</div>
    </section>
  );
}

function Continue({ instance }: { instance: InstanceView }) {
  const { id, name, content, playSeconds, running } = instance;
  const busy = useIsBusy(id);
  const play = useAction(() => playFlow(id));
  const played = playSeconds > 0 && textOf('home.played', { t: formatDuration(playSeconds) });
  return (
    <Banner seed={id}>
      <span className="hero-eyebrow">{textOf('home.continue')}</span>
      <h1 className="truncate">{name}</h1>
      <p>{joinFacts(instanceTag(instance), countText('home.mods', content.length), played)}</p>
      <div className="cluster">
        <Button variant="play" icon={Play} busy={play.busy} disabled={busy || running} onClick={() => play.run()}>
          {textOf('act.play')}
        </Button>
        <Button onClick={() => go({ s: 'instance', id })}>{textOf('act.open')}</Button>
      </div>
    </Banner>
  );
}

/** The instance played last, or a welcome before the first game. */
export function Hero({ instances }: { instances: InstanceView[] }) {
  // The list comes with the most recently played first.
  const last = instances.find(({ lastPlayed }) => lastPlayed);
  if (last) return <Continue instance={last} />;
  return (
    <Banner seed="first light">
      <h1>{textOf('home.welcome')}</h1>
      <p>{textOf('home.welcomeBody')}</p>
      <div className="cluster">
        <Button icon={LibraryBig} onClick={() => go({ s: 'library' })}>
          {textOf('home.toLibrary')}
        </Button>
      </div>
    </Banner>
  );
}
