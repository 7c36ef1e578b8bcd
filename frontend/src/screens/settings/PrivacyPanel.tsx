import { useQuery } from '@tanstack/react-query';
import { api } from '../../api/bridge';
import type { ArgsOf } from '../../api/bridge';
import { textOf } from '../../i18n';
import { invalidate } from '../../stores/queryClient';
import { helpPage, invalidateReports, PRIVACY_PAGE, reportProblem, reportStatusQuery } from '../../stores/reports';
import { changeSettings, useAppInfo, useSettings } from '../../stores/settings';
import { toastFailure } from '../../stores/toasts';
import { Button, Chips, Panel, SettingRow, Switch } from '../../ui';

const MODES = ['never', 'ask', 'always'] as const;
const STATUS_AGAIN_MS = 3000;

function change(patch: ArgsOf<'set_settings'>['patch']) {
  toastFailure(changeSettings(patch).then(invalidateReports));
}

function sendNow() {
  toastFailure(api.reportSendNow().then(() => setTimeout(() => void invalidate(['reportStatus']), STATUS_AGAIN_MS)));
}

export function PrivacyPanel() {
  const settings = useSettings();
  const site = useAppInfo()?.helpSite;
  const queued = useQuery(reportStatusQuery).data?.queued ?? 0;
  const { telemetry } = settings;
  return (
    <Panel title={textOf('set.privacy')}>
      <SettingRow label={textOf('set.telemetry')} hint={textOf('set.telemetryHint')}>
        <Switch label={textOf('set.telemetry')} checked={telemetry} onChange={(on) => change({ telemetry: on })} />
      </SettingRow>
      <SettingRow label={textOf('set.crashReports')} hint={textOf(telemetry ? 'set.crHint' : 'set.telemetryOff')}>
        <Chips
          label={textOf('set.crashReports')}
          options={MODES.map((value) => ({ value, label: textOf(`set.cr.${value}`) }))}
          value={settings.crashReports}
          disabled={!telemetry}
          onChange={(crashReports) => change({ crashReports })}
        />
      </SettingRow>
      {telemetry && queued > 0 && (
        <SettingRow label={queued === 1 ? textOf('set.crQueue1') : textOf('set.crQueue', { n: queued })}>
          <Button size="small" onClick={sendNow}>
            {textOf('set.crSendNow')}
          </Button>
        </SettingRow>
      )}
      <div className="cluster">
        <Button size="small" onClick={() => reportProblem(null)}>
          {textOf('help.report')}
        </Button>
        <Button
          size="small"
          variant="ghost"
          onClick={() => toastFailure(api.openHelp({ url: helpPage(site, PRIVACY_PAGE) }))}
        >
          {textOf('set.crWhat')}
        </Button>
      </div>
    </Panel>
  );
}
