import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { api } from '../../api/bridge';
import type { InstanceView, ServerEntry } from '../../api/generated';
import { textOf } from '../../i18n';
import { instancesQuery } from '../../stores/instances';
import { invalidate } from '../../stores/queryClient';
import { Button, Dialog, ErrorPanel, Field, TextField, useAction } from '../../ui';
import { InstanceField } from '../library/InstanceField';
import { AddressField } from './AddressField';

const LONGEST_NAME = 64;

/** A server by its place in an instance's list. */
export interface SavedServer {
  id: string;
  index: number;
  server: ServerEntry;
}

/** Edits `saved`, or else adds a server. */
export function ServerDialog({ saved, onClose }: { saved?: SavedServer; onClose: () => void }) {
  const instances = useQuery(instancesQuery).data ?? [];
  const [chosen, setChosen] = useState<InstanceView>();
  const [name, setName] = useState(saved?.server.name ?? '');
  const [ip, setIp] = useState(saved?.server.ip ?? '');
  const instance = chosen ?? instances[0];
  const id = saved?.id ?? instance?.id;

  const save = useAction(async () => {
    if (!id) return;
    await (saved ? api.editServer({ id, index: saved.index, name, ip }) : api.addServer({ id, name, ip }));
    await invalidate(['myservers']);
    onClose();
  });

  const actions = (
    <>
      <Button onClick={onClose}>{textOf('act.cancel')}</Button>
      <Button type="submit" variant="primary" busy={save.busy} disabled={!ip || !id}>
        {textOf('act.save')}
      </Button>
    </>
  );
  return (
    <Dialog
      title={textOf(saved ? 'servers.editTitle' : 'servers.addTitle')}
      subtitle={textOf('servers.addSub')}
      size="small"
      actions={actions}
      onClose={onClose}
      onSubmit={save.run}
    >
      <Field label={textOf('servers.name')}>
        <TextField value={name} maxLength={LONGEST_NAME} placeholder="Minecraft Server" onChange={setName} />
      </Field>
      <Field label={textOf('servers.address')}>
        <AddressField value={ip} onChange={setIp} />
      </Field>
      {!saved && (
        <InstanceField label={textOf('servers.instance')} instances={instances} value={instance} onChange={setChosen} />
      )}
      {save.error && <ErrorPanel error={save.error} />}
    </Dialog>
  );
}
