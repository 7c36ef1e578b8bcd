import { Copy, FolderOpen, Share2, Trash2, Wrench } from 'lucide-react';
import { api } from '../../api/bridge';
import { useState } from 'react';
import type { InstanceView } from '../../api/generated';
import { textOf } from '../../i18n';
import { formatGb, joinFacts } from '../../i18n/format';
import { openFolder } from '../../stores/folders';
import { duplicateInstance, loaderWithVersion } from '../../stores/instances';
import { go } from '../../stores/route';
import { startJob, useActiveJob, useIsBusy } from '../../stores/tasks';
import { toastError } from '../../stores/toasts';
import { IconButton, Landscape, PageHeader, useAction } from '../../ui';
import type { Action } from '../../ui/hooks';
import { DeleteDialog } from '../library/DeleteDialog';
import { ShareDialog } from '../share/ShareDialog';

function summary(instance: InstanceView): string {
  const { mc, java, memoryMb, pack } = instance;
  const setup = textOf('inst.sub', {
    loader: loaderWithVersion(instance),
    mc,
    java: java.kind === 'major' || java.kind === 'vendor' ? java.value : textOf('inst.javaAuto'),
    mem: memoryMb ? `${formatGb(memoryMb)} GB` : textOf('inst.memAuto'),
  });
  return joinFacts(setup, pack && textOf('inst.fromPack', { name: pack.name }));
}

export function InstanceHeader({ instance, onLeave }: { instance: InstanceView; onLeave: () => void }) {
  const { id, name } = instance;
  const busy = useIsBusy(id);
  const repairing = useActiveJob(id)?.kind === 'repair';
  const [deleting, setDeleting] = useState(false);
  const [sharing, setSharing] = useState(false);
  const duplicate: Action<[]> = useAction(
    async () => go({ s: 'instance', id: (await duplicateInstance(id)).id }),
    (error) => toastError(error, duplicate.run),
  );

  return (
    <PageHeader
      title={name}
      subtitle={summary(instance)}
      picture={<Landscape className="tile large" seed={id} />}
      onBack={onLeave}
    >
      <IconButton variant="default" icon={Share2} label={textOf('share.btn')} onClick={() => setSharing(true)} />
      <IconButton
        variant="default"
        icon={FolderOpen}
        label={textOf('act.openFolder')}
        onClick={() => openFolder('instance', id)}
      />
      <IconButton
        variant="default"
        icon={Wrench}
        label={textOf(repairing ? 'repair.running' : 'repair.btn')}
        busy={repairing}
        disabled={busy}
        onClick={() => startJob(() => api.repairInstance({ id }))}
      />
      <IconButton
        variant="default"
        icon={Copy}
        label={textOf('act.duplicate')}
        busy={duplicate.busy}
        onClick={() => duplicate.run()}
      />
      <IconButton
        variant="default"
        icon={Trash2}
        label={textOf('act.delete')}
        disabled={busy}
        onClick={() => setDeleting(true)}
      />
      {sharing && <ShareDialog instance={instance} onClose={() => setSharing(false)} />}
      {deleting && <DeleteDialog instance={instance} onClose={() => setDeleting(false)} onDeleted={onLeave} />}
    </PageHeader>
  );
}
