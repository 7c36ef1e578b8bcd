import { Trash2 } from 'lucide-react';
import { useState } from 'react';
import { api } from '../../../api/bridge';
import type { ServerView } from '../../../api/generated';
import { textOf } from '../../../i18n';
import { MB_PER_GB } from '../../../i18n/format';
import { invalidate } from '../../../stores/queryClient';
import { pushToast } from '../../../stores/toasts';
import { Button, Checkbox, ConfirmDialog, ErrorPanel, Field, Select, SettingRow, useAction } from '../../../ui';
import { SourceBadge } from '../../discover/SourceBadge';
import { softwareBadgeId } from '../../discover/sourceBadges';
import { MemorySlider } from '../../settings/MemorySlider';
import { JavaVendorSelect } from './JavaVendorSelect';
import { isProxy, MOST_MEMORY_GB } from './queries';

const JAVA_MAJORS = [8, 11, 16, 17, 21, 25];

export function ServerSettings({ server, onDeleted }: { server: ServerView; onDeleted: () => void }) {
  const { id } = server;
  // A start writes into the server's folder until its Java runs.
  const running = server.running || server.starting;
  const [javaMajor, setJavaMajor] = useState(server.javaMajor);
  const [vendor, setVendor] = useState(server.javaVendor ?? '');
  const [memoryGb, setMemoryGb] = useState(server.memoryMb / MB_PER_GB);
  const [deleting, setDeleting] = useState(false);
  const proxy = isProxy(server.software);

  const change = useAction(async (command: () => Promise<unknown>) => {
    await command();
    await invalidate(['hostList']);
  });
  const save = () =>
    change.run(async () => {
      await api.hostSetRuntime({ id, javaMajor, vendor, memoryMb: Math.round(memoryGb * MB_PER_GB) });
      pushToast({ kind: 'ok', title: textOf('host.saved') });
    });

  return (
    <div className="stack">
      <SettingRow label={textOf('host.source')}>
        <span className="cluster host-source">
          <SourceBadge source={softwareBadgeId(server.software)} />
          <bdi className="hint truncate">{server.sourceUrl}</bdi>
        </span>
      </SettingRow>
      <div className="host-form">
        <Field label={textOf('host.java')}>
          <Select value={String(javaMajor)} onChange={(value) => setJavaMajor(Number(value))}>
            {JAVA_MAJORS.map((major) => (
              <option key={major} value={major}>
                {textOf('iset.javaMajor', { n: major })}
              </option>
            ))}
          </Select>
        </Field>
        <Field label={textOf('host.javaBuild')}>
          <JavaVendorSelect major={javaMajor} value={vendor} onChange={setVendor} />
        </Field>
      </div>
      <Field label={textOf('iset.memory')}>
        <MemorySlider gb={memoryGb} mostGb={MOST_MEMORY_GB} onChange={setMemoryGb} />
      </Field>
      {!proxy && (
        <>
          <SettingRow label="EULA">
            <Checkbox checked={server.eula} onChange={(agree) => change.run(() => api.hostSetEula({ id, agree }))}>
              {textOf('host.eula')}
            </Checkbox>
          </SettingRow>
          <SettingRow label={textOf('host.who')} hint={textOf(running ? 'host.offlineStop' : 'host.offlineHint')}>
            <Checkbox
              checked={server.offline}
              disabled={running}
              onChange={(offline) => change.run(() => api.hostSetOffline({ id, offline }))}
            >
              {textOf('host.offline')}
            </Checkbox>
          </SettingRow>
        </>
      )}
      {change.error && <ErrorPanel error={change.error} compact />}
      <div className="cluster host-actions">
        <Button icon={Trash2} variant="danger" disabled={running} onClick={() => setDeleting(true)}>
          {textOf('host.delete')}
        </Button>
        <Button variant="primary" busy={change.busy} onClick={save}>
          {textOf('host.save')}
        </Button>
      </div>
      {deleting && (
        <ConfirmDialog
          title={textOf('host.delete')}
          confirmLabel={textOf('act.delete')}
          danger
          onConfirm={async () => {
            await api.hostDelete({ id });
            await invalidate(['hostList']);
            onDeleted();
          }}
          onClose={() => setDeleting(false)}
        >
          {textOf('host.deleteBody', { name: server.name || id })}
        </ConfirmDialog>
      )}
    </div>
  );
}
