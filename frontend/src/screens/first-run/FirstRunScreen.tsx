import { LogIn, Play, RotateCw } from 'lucide-react';
import { useRef, useState } from 'react';
import { api } from '../../api/bridge';
import { ignoreFailure } from '../../api/errors';
import { BrandIcon } from '../../frame/BrandIcon';
import { textOf } from '../../i18n';
import { errorText } from '../../i18n/errorText';
import { keepNick } from '../../stores/accounts';
import { Button, Form, Landscape, Note, useAction } from '../../ui';
import { classes } from '../../ui/classes';
import { isValidNick, NickField } from '../accounts/NickField';
import { signIn } from '../accounts/signIn';
import { ImportOffer } from '../import/ImportOffer';
import { beginWithImport } from '../import/importRequest';
import { playFirstGame } from '../play/playFlow';
import { ensureFirstInstance, useFirstVersion } from './firstInstance';
import './FirstRunScreen.css';

/** An account ends the first run, with or without an instance: the library can still make one. */
async function startWithKvnId(version: string | undefined): Promise<void> {
  if (await signIn()) await ensureFirstInstance(version);
}

interface AdviceState {
  nameWanted: boolean;
  badNick: boolean;
  offline: boolean;
  /** No version is known yet, and no host has failed: Play would wait for the answer. */
  looking: boolean;
}

function adviceKey({ nameWanted, badNick, offline, looking }: AdviceState) {
  if (nameWanted && badNick) return 'first.nameFirst';
  if (offline) return 'first.offlineVersion';
  return looking && !badNick ? 'first.lookingUp' : 'first.rules';
}

export function FirstRunScreen() {
  const [nick, setNick] = useState('');
  const { version, recommended, offline, retry } = useFirstVersion();
  const play = useAction(async () => {
    const id = await ensureFirstInstance(version);
    const settings = await api.setNick({ nick });
    await playFirstGame(id);
    keepNick(settings);
  });
  // A Play that failed for want of a version has nothing left to say once a version is found.
  const reread = useAction(async () => {
    if (await retry()) play.clearError();
  });

  const nickField = useRef<HTMLInputElement>(null);
  const [nameWanted, setNameWanted] = useState(false);
  const moveIn = useAction(async () => {
    setNameWanted(!isValidNick(nick));
    if (isValidNick(nick)) await beginWithImport(nick);
    else nickField.current?.focus();
  });

  const error = play.error ?? moveIn.error;
  const badNick = (nameWanted || nick !== '') && !isValidNick(nick);
  const advice = adviceKey({ nameWanted, badNick, offline, looking: !version && !offline });
  const hint = error ? errorText(error) : textOf(advice);
  const playLabel = version ? textOf('first.play', { version }) : textOf('first.playNoVersion');

  return (
    <main className="first-run">
      <Form className="stack" onSubmit={play.run}>
        <BrandIcon size={48} />
        <div className="stack tight">
          <h1>{textOf('first.title')}</h1>
          <p className="first-run-sub">{textOf('first.sub')}</p>
        </div>
        <div className="stack tight">
          <NickField ref={nickField} autoFocus aria-invalid={badNick} value={nick} onChange={setNick} />
          <p className={classes('hint', (error || badNick) && 'text-bad')} aria-live="polite">
            {hint}
          </p>
        </div>
        <Button type="submit" variant="play" size="large" icon={Play} busy={play.busy} disabled={!isValidNick(nick)}>
          {play.busy ? textOf('first.starting') : playLabel}
        </Button>
        <ImportOffer disabled={play.busy || moveIn.busy} onAccept={moveIn.run} />
        {recommended && recommended.version !== recommended.latest && (
          <Note>{textOf('first.recommendedHint', { ...recommended, platform: recommended.platformLabel })}</Note>
        )}
        {(offline || reread.busy) && (
          <Button icon={RotateCw} busy={reread.busy} onClick={() => reread.run()}>
            {textOf('act.retry')}
          </Button>
        )}
        <div className="cluster">
          <span className="hint">{textOf('first.q7Ask')}</span>
          <Button size="small" icon={LogIn} disabled={play.busy} onClick={() => ignoreFailure(startWithKvnId(version))}>
            {textOf('acct.signInQ7')}
          </Button>
        </div>
      </Form>
      <Landscape seed="first light" />
    </main>
  );
}
