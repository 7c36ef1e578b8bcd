import { ArchiveRestore } from 'lucide-react';
import { api } from '../../../api/bridge';
import type { InstanceView, WorldBackup } from '../../../api/generated';
import { textOf } from '../../../i18n';
import { formatBytes, formatDateTime, joinFacts } from '../../../i18n/format';
import { Button, Row } from '../../../ui';
import { useWorldAction } from './useWorldAction';

export function BackupRow({ instance: { id, running }, backup }: { instance: InstanceView; backup: WorldBackup }) {
  const restore = useWorldAction(id, async () =>
    textOf('worlds.restored', { name: await api.restoreWorld({ id, file: backup.file }) }),
  );
  return (
    <Row title={backup.world} detail={joinFacts(formatDateTime(backup.created), formatBytes(backup.sizeBytes))}>
      <Button
        icon={ArchiveRestore}
        size="small"
        busy={restore.busy}
        disabled={running || restore.blocked}
        onClick={restore.run}
      >
        {textOf('worlds.restore')}
      </Button>
    </Row>
  );
}
