import { api } from '../../api/bridge';
import type { InstanceView } from '../../api/generated';
import { textOf } from '../../i18n';
import { clearLiveLog } from '../../stores/liveLog';
import { invalidate, queryClient } from '../../stores/queryClient';
import { ConfirmDialog } from '../../ui';

interface DeleteDialogProps {
  instance: InstanceView;
  onClose: () => void;
  onDeleted?: () => void;
}

export function DeleteDialog({ instance: { id, name }, onClose, onDeleted }: DeleteDialogProps) {
  async function deleteInstance() {
    await api.deleteInstance({ id });
    await invalidate(['instances'], ['settings']);
    onDeleted?.();
    // A new instance of the same name gets the same id, and must not show what this one left.
    queryClient.removeQueries({ predicate: ({ queryKey }) => queryKey[1] === id });
    clearLiveLog(id);
  }

  return (
    <ConfirmDialog
      danger
      title={textOf('del.title', { name })}
      confirmLabel={textOf('del.confirm')}
      onConfirm={deleteInstance}
      onClose={onClose}
    >
      {textOf('del.body')}
    </ConfirmDialog>
  );
}
