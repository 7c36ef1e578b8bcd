import { BookOpen, Lock, LockOpen, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { api } from '../../../api/bridge';
import type { ContentRow, InstanceView, UpdateVersion } from '../../../api/generated';
import { textOf } from '../../../i18n';
import { joinFacts } from '../../../i18n/format';
import { updateContent } from '../../../stores/content';
import { invalidate } from '../../../stores/queryClient';
import { useIsBusy } from '../../../stores/tasks';
import { toastFailure } from '../../../stores/toasts';
import { Button, ConfirmDialog, IconButton, Row, Switch, Tag, Thumb } from '../../../ui';
import { SourceBadge } from '../../discover/SourceBadge';

const CATALOGS = ['modrinth', 'curseForge', 'hubkvn'];

function changed(id: string) {
  return invalidate(['content', id], ['instance', id], ['instances'], ['updates', id]);
}

function change(id: string, action: Promise<unknown>) {
  toastFailure(action.finally(() => changed(id)));
}

function detailOf(row: ContentRow, update: UpdateVersion | undefined): string {
  if (update && row.versionNumber)
    return textOf('content.updateAvailable', { from: row.versionNumber, to: update.versionNumber });
  if (CATALOGS.includes(row.source)) return joinFacts(row.versionNumber, row.fileName);
  if (row.managed) return textOf('content.notFoundOnSource');
  return joinFacts(row.fileName, textOf('content.notFoundOnSource'));
}

function tooltipOf(row: ContentRow): string | undefined {
  if (row.managed) return undefined;
  return textOf(row.source === 'modrinth' || row.source === 'curseForge' ? 'content.droppedHint' : 'content.localHint');
}

export function ContentItem({
  instance,
  row,
  update,
  wiki,
}: {
  instance: InstanceView;
  row: ContentRow;
  update?: UpdateVersion;
  /** Its page on the maker's wiki. */
  wiki?: string;
}) {
  const { id } = instance;
  const busy = useIsBusy(id);
  const [removing, setRemoving] = useState(false);
  const name = row.title ?? row.fileName;
  const catalog = CATALOGS.includes(row.source);

  return (
    <Row
      dimmed={!row.enabled}
      tooltip={tooltipOf(row)}
      picture={<Thumb src={row.iconUrl} name={name} />}
      title={name}
      tags={
        <>
          {row.source === 'local' ? <Tag>{textOf('content.localFile')}</Tag> : <SourceBadge source={row.source} />}
          {!row.managed && (row.source === 'modrinth' || row.source === 'curseForge') && (
            <Tag>{textOf('content.addedByYou')}</Tag>
          )}
          {row.isDir && <Tag>{textOf('content.folder')}</Tag>}
          {row.perf && <Tag tone="accent">{textOf('perf.tag')}</Tag>}
          {row.fromPack && <Tag>{textOf('content.managedByPack')}</Tag>}
          {row.locked && <Tag tone="warn">{textOf('content.locked')}</Tag>}
        </>
      }
      detail={detailOf(row, update)}
    >
      {wiki && (
        <Button size="small" icon={BookOpen} onClick={() => toastFailure(api.openKvn({ url: wiki }))}>
          {textOf('content.wiki')}
        </Button>
      )}
      {update && !row.locked && !row.fromPack && (
        <Button size="small" variant="primary" onClick={() => updateContent(id, instance.name, [row.sha1])}>
          {textOf('act.update')}
        </Button>
      )}
      {row.managed && catalog && !row.fromPack && (
        <IconButton
          icon={row.locked ? Lock : LockOpen}
          label={textOf(row.locked ? 'content.unlock' : 'content.lock', { name })}
          onClick={() => change(id, api.setContentLocked({ id, file: row.file, locked: !row.locked }))}
        />
      )}
      <Switch
        label={textOf('content.enable', { name })}
        checked={row.enabled}
        disabled={busy || row.isDir}
        onChange={(enabled) => change(id, api.setContentEnabled({ id, file: row.file, enabled }))}
      />
      <IconButton
        icon={Trash2}
        label={textOf('content.remove', { name })}
        disabled={busy}
        onClick={() => setRemoving(true)}
      />
      {removing && (
        <ConfirmDialog
          title={textOf('content.removeTitle', { name })}
          confirmLabel={textOf('act.remove')}
          danger
          onConfirm={() => api.removeContent({ id, file: row.file }).finally(() => changed(id))}
          onClose={() => setRemoving(false)}
        >
          <p>{textOf('content.removeConfirm', { name })}</p>
        </ConfirmDialog>
      )}
    </Row>
  );
}
