import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { api } from '../../../api/bridge';
import { toErrorInfo } from '../../../api/errors';
import { textOf } from '../../../i18n';
import { MB_PER_GB } from '../../../i18n/format';
import { Button, Checkbox, Dialog, ErrorPanel, Field, Note, Select, TextField, useAction } from '../../../ui';
import { MemorySlider } from '../../settings/MemorySlider';
import { createServer } from './hostActions';
import { JavaVendorSelect } from './JavaVendorSelect';
import { hostSoftwareQuery, hostVersionsQuery, isProxy, MINECRAFT_EULA, MOST_MEMORY_GB } from './queries';

const LONGEST_NAME = 60;
const START_MEMORY_GB = 2;
const VENDOR_LIST_MAJOR = 21;

/** "Velocity (proxy)" names its software "Velocity". */
const plainName = (label: string) => label.replace(/\s*\([^)]*\)$/, '');

export function CreateServerDialog({ onClose }: { onClose: () => void }) {
  const software = useQuery(hostSoftwareQuery).data ?? [];
  const [chosen, setChosen] = useState<string>();
  const kind = software.find(({ id }) => id === chosen) ?? software.find(({ id }) => id === 'paper') ?? software[0];
  const versions = useQuery({ ...hostVersionsQuery(kind?.id ?? ''), enabled: kind !== undefined });
  const [pickedVersion, setVersion] = useState<string>();
  const mc = pickedVersion && versions.data?.includes(pickedVersion) ? pickedVersion : versions.data?.[0];
  const [typedName, setName] = useState<string>();
  const name = typedName ?? (kind && mc ? `${plainName(kind.name)} ${mc}` : '');
  const [memoryGb, setMemoryGb] = useState(START_MEMORY_GB);
  const [vendor, setVendor] = useState('');
  const [eula, setEula] = useState(false);
  const [offline, setOffline] = useState(true);
  const proxy = kind ? isProxy(kind.id) : false;

  const create = useAction(async () => {
    if (!kind || !mc) return;
    const spec = {
      name: name.trim(),
      software: kind.id,
      mc,
      eula,
      memoryMb: Math.round(memoryGb * MB_PER_GB),
      javaVendor: vendor || null,
      offline: !proxy && offline,
    };
    await createServer(spec);
    onClose();
  });

  const ready = kind !== undefined && mc !== undefined && name.trim() !== '' && (proxy || eula);
  const actions = (
    <>
      <Button onClick={onClose}>{textOf('act.cancel')}</Button>
      <Button type="submit" variant="primary" busy={create.busy} disabled={!ready}>
        {textOf('host.createGo')}
      </Button>
    </>
  );
  return (
    <Dialog
      title={textOf('host.create')}
      subtitle={textOf('host.createSub')}
      actions={actions}
      onClose={onClose}
      onSubmit={ready && !create.busy ? create.run : undefined}
    >
      <div className="host-form">
        <Field label={textOf('host.software')}>
          <Select value={kind?.id ?? ''} onChange={setChosen}>
            {software.map(({ id, name: label }) => (
              <option key={id} value={id}>
                {label}
              </option>
            ))}
          </Select>
        </Field>
        <Field label={textOf(proxy ? 'host.proxyVersion' : 'new.version')}>
          <Select value={mc ?? ''} disabled={!versions.data?.length} onChange={setVersion}>
            {versions.data?.map((version) => (
              <option key={version} value={version}>
                {version}
              </option>
            ))}
          </Select>
        </Field>
        <Field label={textOf('host.name')}>
          <TextField value={name} maxLength={LONGEST_NAME} onChange={setName} />
        </Field>
        <Field label={textOf('host.javaBuild')}>
          <JavaVendorSelect major={VENDOR_LIST_MAJOR} value={vendor} onChange={setVendor} />
        </Field>
      </div>
      <Field label={textOf('iset.memory')}>
        <MemorySlider gb={memoryGb} mostGb={MOST_MEMORY_GB} onChange={setMemoryGb} />
      </Field>
      {versions.data?.length === 0 && <Note>{textOf('host.noVersions')}</Note>}
      {versions.error && (
        <ErrorPanel error={toErrorInfo(versions.error)} onRetry={() => void versions.refetch()} compact />
      )}
      {!proxy && (
        <div className="stack">
          <div className="cluster">
            <Checkbox checked={eula} onChange={setEula}>
              {textOf('host.eula')}
            </Checkbox>
            <Button variant="ghost" size="small" onClick={() => void api.openExternal({ url: MINECRAFT_EULA })}>
              {textOf('host.eulaLink')}
            </Button>
          </div>
          <Checkbox checked={offline} onChange={setOffline}>
            {textOf('host.offline')}
          </Checkbox>
          <p className="hint">{textOf('host.offlineHint')}</p>
        </div>
      )}
      {kind?.id === 'spigot' && <Note>{textOf('host.spigotSlow')}</Note>}
      {create.error && <ErrorPanel error={create.error} />}
    </Dialog>
  );
}
