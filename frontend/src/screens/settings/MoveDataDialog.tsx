import './MoveDataDialog.css';
import { api } from '../../api/bridge';
import { textOf } from '../../i18n';
import { track } from '../../stores/tasks';
import { ConfirmDialog } from '../../ui';

interface MoveDataDialogProps {
  from: string;
  to: string;
  onClose: () => void;
}

/** Asks before the whole data folder moves; the launcher restarts once it is there. */
export function MoveDataDialog({ from, to, onClose }: MoveDataDialogProps) {
  async function move() {
    const start = async () => track(await api.moveDataDir({ folder: to }), () => void start());
    await start();
  }

  return (
    <ConfirmDialog
      title={textOf('set.moveTitle')}
      confirmLabel={textOf('set.moveGo')}
      onConfirm={move}
      onClose={onClose}
    >
      <p>{textOf('set.moveBody')}</p>
      <dl className="move-paths">
        <dt>{textOf('set.moveFrom')}</dt>
        <dd>
          <bdi className="path">{from}</bdi>
        </dd>
        <dt>{textOf('set.moveTo')}</dt>
        <dd>
          <bdi className="path">{to}</bdi>
        </dd>
      </dl>
    </ConfirmDialog>
  );
}
