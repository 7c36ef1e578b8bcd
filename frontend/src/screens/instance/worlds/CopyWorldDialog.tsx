import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { api } from '../../../api/bridge';
import type { InstanceView } from '../../../api/generated';
import { textOf } from '../../../i18n';
import { instancesQuery } from '../../../stores/instances';
import { invalidate } from '../../../stores/queryClient';
import { pushToast } from '../../../stores/toasts';
import { Button, Dialog, ErrorPanel, useAction } from '../../../ui';
import { InstanceField } from '../../library/InstanceField';

interface CopyWorldDialogProps {
  id: string;
  dir: string;
  name: string;
  onClose: () => void;
}

export function CopyWorldDialog({ id, dir, name, onClose }: CopyWorldDialogProps) {
  const others = useQuery(instancesQuery).data?.filter((instance) => instance.id !== id) ?? [];
  const [chosen, setChosen] = useState<InstanceView>();
  const target = chosen ?? others[0];

  const copy = useAction(async () => {
    if (!target) return;
    const copied = await api.copyWorld({ id, dir, target: target.id });
    await invalidate(['worlds', target.id]);
    pushToast({ kind: 'ok', title: textOf('worlds.copied', { name: copied, to: target.name }) });
    onClose();
  });

  const actions = (
    <>
      <Button onClick={onClose}>{textOf('act.cancel')}</Button>
      <Button type="submit" variant="primary" busy={copy.busy} disabled={!target}>
        {textOf('worlds.copyGo')}
      </Button>
    </>
  );
  return (
    <Dialog
      title={textOf('worlds.copyTitle', { name })}
      subtitle={textOf('worlds.copySub')}
      size="small"
      actions={actions}
      onClose={onClose}
      onSubmit={copy.run}
    >
      {target ? (
        <InstanceField label={textOf('worlds.copyTo')} instances={others} value={target} onChange={setChosen} />
      ) : (
        <p className="dialog-text">{textOf('worlds.copyNone')}</p>
      )}
      {copy.error && <ErrorPanel error={copy.error} onRetry={copy.run} />}
    </Dialog>
  );
}
