import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { api } from '../../api/bridge';
import type { ArgsOf } from '../../api/bridge';
import { textOf } from '../../i18n';
import { queryClient } from '../../stores/queryClient';
import { helpPage, invalidateReports, PRIVACY_PAGE, reportProblem, reportStatusQuery } from '../../stores/reports';
import { changeSettings, useAppInfo, useSettings } from '../../stores/settings';
import { toastError, toastFailure } from '../../stores/toasts';
import { Button, Chips, Panel, SettingRow, Switch, useAction } from '../../ui';
import { stillQueuedText } from '../reports/reportTexts';

const MODES = ['never', 'ask', 'always'] as const;
const STATUS_AGAIN_MS = 3000;

function change(patch: ArgsOf<'set_settings'>['patch']) {
  toastFailure(changeSettings(patch).then(invalidateReports));
}

const afterAWhile = () => new Promise((resolve) => setTimeout(resolve, STATUS_AGAIN_MS));

/** Sends the queue at once, and answers why a report still waits afterwards, if one does. */
async function sendNow(): Promise<string | null> {
  await api.reportSendNow();
  await afterAWhile();
  const status = await queryClient.fetchQuery({ ...reportStatusQuery, staleTime: 0 });
  return status.queued > 0 ? stillQueuedText(status) : null;
}

export function PrivacyPanel() {
  const settings = useSettings();
  const site = useAppInfo()?.helpSite;
  const queued = useQuery(reportStatusQuery).data?.queued ?? 0;
  const [unsent, setUnsent] = useState<string | null>(null);
  const send = useAction(async () => setUnsent(await sendNow()), toastError);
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
        <SettingRow label={queued === 1 ? textOf('set.crQueue1') : textOf('set.crQueue', { n: queued })} hint={unsent}>
          <Button size="small" busy={send.busy} disabled={send.busy} onClick={() => send.run()}>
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
