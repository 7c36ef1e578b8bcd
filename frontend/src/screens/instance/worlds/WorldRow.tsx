import { Archive, Copy, Play, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { api } from '../../../api/bridge';
import type { InstanceView, WorldInfo } from '../../../api/generated';
import { textOf } from '../../../i18n';
import { formatBytes, formatDate, joinFacts } from '../../../i18n/format';
import { selectInstance } from '../../../stores/instances';
import { invalidate } from '../../../stores/queryClient';
import { startJob, useIsBusy } from '../../../stores/tasks';
import { Button, ConfirmDialog, IconButton, Row, Tag, Thumb } from '../../../ui';
import { CopyWorldDialog } from './CopyWorldDialog';
import { useWorldAction } from './useWorldAction';

function worldFacts({ version, seed, lastPlayed, sizeBytes }: WorldInfo): string {
  const played = lastPlayed ? textOf('worlds.played', { date: formatDate(lastPlayed) }) : textOf('worlds.never');
  return joinFacts(version, seed && textOf('worlds.seed', { seed }), played, formatBytes(sizeBytes));
}

interface WorldRowProps {
  instance: InstanceView;
  world: WorldInfo;
  quickPlay: boolean;
}

export function WorldRow({ instance: { id, running }, world, quickPlay }: WorldRowProps) {
  const { dir } = world;
  const name = world.name || dir;
  const [dialog, setDialog] = useState<'copy' | 'delete'>();
  const close = () => setDialog(undefined);
  const busy = useIsBusy(id);
  const backup = useWorldAction(id, () => api.backupWorld({ id, dir }).then(() => textOf('worlds.backedUp', { name })));

  function play() {
    selectInstance(id);
    return api.playWorld({ id, dir });
  }

  const tags = (
    <>
      {dir !== name && <span className="hint truncate">{dir}</span>}
      <Tag>{textOf(`worlds.mode.${world.gameMode}`)}</Tag>
      {world.hardcore && <Tag tone="bad">{textOf('worlds.hardcore')}</Tag>}
    </>
  );
  return (
    <Row picture={<Thumb src={world.icon} name={name} />} title={name} tags={tags} detail={worldFacts(world)}>
      <Button
        icon={Play}
        size="small"
        title={textOf(quickPlay ? 'worlds.playHint' : 'worlds.noQuickPlay')}
        disabled={busy}
        onClick={() => startJob(play)}
      >
        {textOf('act.play')}
      </Button>
      <IconButton
        icon={Archive}
        size="small"
        label={textOf('worlds.backup')}
        busy={backup.busy}
        disabled={running || backup.blocked}
        onClick={backup.run}
      />
      <IconButton icon={Copy} size="small" label={textOf('worlds.copy')} onClick={() => setDialog('copy')} />
      <IconButton
        icon={Trash2}
        size="small"
        label={textOf('act.delete')}
        disabled={running}
        onClick={() => setDialog('delete')}
      />
      {dialog === 'copy' && <CopyWorldDialog id={id} dir={dir} name={name} onClose={close} />}
      {dialog === 'delete' && (
        <ConfirmDialog
          danger
          title={textOf('worlds.deleteTitle', { name })}
          confirmLabel={textOf('act.delete')}
          onConfirm={() => api.deleteWorld({ id, dir }).finally(() => invalidate(['worlds', id]))}
          onClose={close}
        >
          {textOf('worlds.deleteBody')}
        </ConfirmDialog>
      )}
    </Row>
  );
}
