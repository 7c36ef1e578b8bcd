import { Play } from 'lucide-react';
import { useState } from 'react';
import { optionalText, textOf } from '../../i18n';
import { formatGb } from '../../i18n/format';
import { useStore } from '../../stores/store';
import { Button, Checkbox, Dialog, Note } from '../../ui';
import { isBlocked, type PlayCheck, playCheckDialog, silenceWarnings, startGame } from './playFlow';

const close = () => playCheckDialog.set(null);

function memoryWarning(warning: PlayCheck['ram'][number]): string {
  return textOf(`check.ram.${warning.code}`, {
    gb: 'totalMb' in warning ? formatGb(warning.totalMb) : null,
    req: 'requestedMb' in warning ? formatGb(warning.requestedMb) : null,
    safe: 'safeMb' in warning ? formatGb(warning.safeMb) : null,
    cap: 'capMb' in warning ? formatGb(warning.capMb) : null,
    mods: 'mods' in warning ? warning.mods : null,
  });
}

function warningsOf({ ram, gl, mc }: PlayCheck): string[] {
  const graphics = gl ? [textOf(gl.suggest ? 'check.gl' : 'check.glNoSuggest', { ...gl, mc })] : [];
  return [...ram.map(memoryWarning), ...graphics];
}

function Blocked({ check: { compat, mc, platformLabel, suggest } }: { check: PlayCheck }) {
  const params = { mc, platform: platformLabel, major: compat?.javaMajor ?? 0 };
  const actions = (
    <Button variant="primary" onClick={close}>
      {textOf('check.ok')}
    </Button>
  );
  return (
    <Dialog title={textOf('check.cannotTitle')} size="small" actions={actions} onClose={close}>
      <Note tone="bad" title={textOf('check.cannotBody', params)}>
        {optionalText(`check.why.${compat?.reason ?? 'natives'}`, params)}
      </Note>
      {suggest.length > 0 && <p>{textOf('check.suggest', { list: suggest.join(', ') })}</p>}
    </Dialog>
  );
}

function Warnings({ id, check }: { id: string; check: PlayCheck }) {
  const [silence, setSilence] = useState(false);

  function playAnyway() {
    if (silence) silenceWarnings(id, check);
    close();
    startGame(id);
  }

  const actions = (
    <>
      <Button onClick={close}>{textOf('act.cancel')}</Button>
      <Button type="submit" variant="play" icon={Play}>
        {textOf('check.playAnyway')}
      </Button>
    </>
  );
  return (
    <Dialog title={textOf('check.warnTitle')} actions={actions} onClose={close} onSubmit={playAnyway}>
      <div className="stack tight" role="list">
        {warningsOf(check).map((warning) => (
          <Note key={warning} tone="warn" role="listitem">
            {warning}
          </Note>
        ))}
      </div>
      <Checkbox checked={silence} onChange={setSilence}>
        {textOf('check.dontWarn')}
      </Checkbox>
    </Dialog>
  );
}

export function PlayCheckDialog() {
  const shown = useStore(playCheckDialog);
  if (!shown) return null;
  return isBlocked(shown.check) ? <Blocked check={shown.check} /> : <Warnings {...shown} />;
}
