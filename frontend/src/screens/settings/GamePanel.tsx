import { Check, FolderInput, FolderOpen } from 'lucide-react';
import { useState } from 'react';
import { api } from '../../api/bridge';
import { textOf } from '../../i18n';
import { errorText } from '../../i18n/errorText';
import { MB_PER_GB } from '../../i18n/format';
import { keepNick } from '../../stores/accounts';
import { openFolder } from '../../stores/folders';
import { changeSettings, useAppInfo, useSettings } from '../../stores/settings';
import { useJobs } from '../../stores/tasks';
import { toastFailure } from '../../stores/toasts';
import { Button, Form, Panel, SettingRow, Spinner, Switch, useAction, useFlash } from '../../ui';
import { NickField } from '../accounts/NickField';
import { MemorySlider, useMostMemoryGb, USUAL_MEMORY_GB } from './MemorySlider';
import { MoveDataDialog } from './MoveDataDialog';

function NickSetting() {
  const stored = useSettings().nick;
  const [typed, setTyped] = useState<string>();
  const [saved, flashSaved] = useFlash();
  const nick = typed ?? stored ?? '';
  const save = useAction(async () => {
    keepNick(await api.setNick({ nick }));
    setTyped(undefined);
    flashSaved();
  });

  const hint = save.error ? <span className="text-bad">{errorText(save.error)}</span> : textOf('set.accountHint');
  return (
    <SettingRow label={textOf('set.account')} hint={hint}>
      <Form className="cluster" onSubmit={save.run}>
        <NickField aria-invalid={save.error !== undefined} value={nick} onChange={setTyped} />
        <Button type="submit" icon={saved ? Check : undefined} disabled={save.busy}>
          {textOf(saved ? 'act.saved' : 'act.save')}
        </Button>
      </Form>
    </SettingRow>
  );
}

function MemorySetting() {
  const storedMb = useSettings().defaultMemoryMb;
  const mostGb = useMostMemoryGb();
  const [gb, setGb] = useState(storedMb ? storedMb / MB_PER_GB : Math.min(USUAL_MEMORY_GB, mostGb));
  const save = (chosenGb: number) =>
    toastFailure(changeSettings({ defaultMemoryMb: Math.round(chosenGb * MB_PER_GB) }));

  return (
    <SettingRow label={textOf('set.memory')} hint={textOf('set.memHint')}>
      {storedMb ? <MemorySlider gb={gb} mostGb={mostGb} onChange={setGb} onRelease={save} /> : null}
      <Switch label={textOf('set.memAuto')} checked={!storedMb} onChange={(automatic) => save(automatic ? 0 : gb)}>
        {textOf('set.memAuto')}
      </Switch>
    </SettingRow>
  );
}

function DataFolderSetting() {
  const info = useAppInfo();
  const [target, setTarget] = useState<string>();
  // From the jobs, so that a move started before the screen opened shows too. One that succeeded lasts until the
  // restart, which follows it.
  const moving = useJobs().some((job) => job.kind === 'move' && job.state !== 'failed');
  const pick = useAction(async () => {
    const picked = await api.pickDataDir({});
    if (picked !== null) {
      setTarget(picked);
    }
  });
  const fixed = info?.dataDirSource === 'env';

  const hint = (
    <>
      <bdi className="path">{info?.dataDir}</bdi>
      {fixed && textOf(info.portable ? 'set.dataPortable' : 'set.dataEnv')}
      {pick.error && <span className="text-bad">{errorText(pick.error)}</span>}
      {moving && (
        <span className="cluster">
          <Spinner />
          {textOf('set.dataMoving')}
        </span>
      )}
    </>
  );
  return (
    <SettingRow label={textOf('set.dataDir')} hint={hint}>
      <Button icon={FolderOpen} onClick={() => openFolder('data')}>
        {textOf('act.openFolder')}
      </Button>
      <Button icon={FolderInput} disabled={fixed || moving || pick.busy} onClick={pick.run}>
        {textOf('act.change')}
      </Button>
      {target !== undefined && (
        <MoveDataDialog from={info?.dataDir ?? ''} to={target} onClose={() => setTarget(undefined)} />
      )}
    </SettingRow>
  );
}

export function GamePanel() {
  return (
    <Panel title={textOf('set.game')}>
      <NickSetting />
      <MemorySetting />
      <SettingRow label={textOf('set.java')} hint={textOf('set.javaManaged')} />
      <DataFolderSetting />
    </Panel>
  );
}
