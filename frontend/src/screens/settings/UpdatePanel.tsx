import { RefreshCw } from 'lucide-react';
import { textOf } from '../../i18n';
import { checkAppUpdate, installAppUpdate, updateStateText, useAppUpdate } from '../../stores/appUpdate';
import { changeSettings, useAppInfo, useSettings } from '../../stores/settings';
import { toastError, toastFailure } from '../../stores/toasts';
import { Button, Chips, Panel, SettingRow, Switch, useAction } from '../../ui';

const CHANNELS = ['stable', 'beta'] as const;

function CheckRow({ portable }: { portable: boolean }) {
  const status = useAppUpdate();
  const check = useAction(checkAppUpdate, toastError);
  const hint = status && [updateStateText(status), status.error].filter(Boolean).join(' — ');
  return (
    <SettingRow label={textOf('upd.now')} hint={hint}>
      {status?.state === 'available' && (
        <Button variant="primary" onClick={installAppUpdate}>
          {textOf('upd.install', { v: status.latest })}
        </Button>
      )}
      <Button icon={RefreshCw} busy={check.busy} disabled={portable || check.busy} onClick={check.run}>
        {textOf('upd.check')}
      </Button>
    </SettingRow>
  );
}

export function UpdatePanel() {
  const settings = useSettings();
  const portable = useAppInfo()?.portable ?? false;
  return (
    <Panel title={textOf('upd.title')}>
      <SettingRow label={textOf('upd.channel')}>
        <Chips
          label={textOf('upd.channel')}
          options={CHANNELS.map((value) => ({ value, label: textOf(`upd.${value}`) }))}
          value={settings.updateChannel}
          onChange={(updateChannel) => toastFailure(changeSettings({ updateChannel }))}
        />
      </SettingRow>
      <SettingRow label={textOf('upd.auto')} hint={textOf(portable ? 'upd.portable' : 'upd.autoHint')}>
        <Switch
          label={textOf('upd.auto')}
          checked={!portable && settings.autoUpdate}
          disabled={portable}
          onChange={(autoUpdate) => toastFailure(changeSettings({ autoUpdate }))}
        />
      </SettingRow>
      <CheckRow portable={portable} />
    </Panel>
  );
}
