import { LogIn, Pencil, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { api } from '../../api/bridge';
import type { PingStatus } from '../../api/generated';
import { textOf } from '../../i18n';
import { selectInstance } from '../../stores/instances';
import { invalidate } from '../../stores/queryClient';
import { startJob } from '../../stores/tasks';
import { toastError } from '../../stores/toasts';
import { Button, IconButton, Row, Thumb, useAction } from '../../ui';
import { PingLine } from './PingLine';
import { type SavedServer, ServerDialog } from './ServerDialog';
import { isPingable } from './usePings';

export function SavedServerRow({ saved, ping }: { saved: SavedServer; ping: PingStatus | undefined }) {
  const { id, index, server } = saved;
  const { ip, icon } = server;
  const name = server.name || ip;
  const [editing, setEditing] = useState(false);
  // Busy until the list is read again: a second click would remove the server that has moved up.
  const remove = useAction(() => api.removeServer({ id, index }).then(() => invalidate(['myservers'])), toastError);

  function join() {
    selectInstance(id);
    return api.joinServer({ id, ip });
  }

  return (
    <Row
      picture={<Thumb src={ping?.favicon ?? (icon && `data:image/png;base64,${icon}`)} name={name} />}
      title={name}
      tags={<bdi className="hint truncate">{ip}</bdi>}
      detail={isPingable(ip) ? <PingLine ping={ping} /> : textOf('err.reason.badAddress')}
    >
      <IconButton icon={Pencil} size="small" label={textOf('servers.edit')} onClick={() => setEditing(true)} />
      <IconButton icon={Trash2} size="small" label={textOf('servers.remove')} busy={remove.busy} onClick={remove.run} />
      <Button icon={LogIn} size="small" onClick={() => startJob(join)}>
        {textOf('servers.join')}
      </Button>
      {editing && <ServerDialog saved={saved} onClose={() => setEditing(false)} />}
    </Row>
  );
}
