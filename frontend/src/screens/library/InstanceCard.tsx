import { ArrowUpRight, Copy, FolderOpen, Play, Trash2 } from 'lucide-react';
import { useState } from 'react';
import type { InstanceView } from '../../api/generated';
import { countText, textOf } from '../../i18n';
import { formatDuration, joinFacts } from '../../i18n/format';
import { openFolder } from '../../stores/folders';
import { duplicateInstance, instanceTag } from '../../stores/instances';
import { go } from '../../stores/route';
import { useActiveJob } from '../../stores/tasks';
import { toastFailure } from '../../stores/toasts';
import { Landscape, MenuButton, MenuItem, MenuSeparator } from '../../ui';
import { playFlow } from '../play/playFlow';
import { DeleteDialog } from './DeleteDialog';

function contentSummary({ content }: InstanceView): string {
  const mods = content.filter(({ contentType }) => contentType === 'mod').length;
  if (mods > 0) return countText('lib.mods', mods);
  return content.length > 0 ? textOf('lib.items', { n: content.length }) : textOf('lib.noMods');
}

function playSummary({ playSeconds, lastPlayed }: InstanceView): string {
  return playSeconds > 0 || lastPlayed
    ? textOf('lib.played', { time: formatDuration(playSeconds) })
    : textOf('lib.neverPlayed');
}

export function InstanceCard({ instance }: { instance: InstanceView }) {
  const { id, name } = instance;
  const state = useActiveJob(id)?.state;
  const busy = state !== undefined;
  const [deleting, setDeleting] = useState(false);
  const open = () => go({ s: 'instance', id });
  const duplicate = () => toastFailure(duplicateInstance(id), duplicate);

  return (
    <article className="instance-card" aria-label={name}>
      <Landscape seed={id} />
      <div className="instance-card-badges">
        <span className="art-badge truncate">{instanceTag(instance)}</span>
        {busy && (
          <span className="art-badge" data-tone={state === 'playing' ? 'ok' : 'accent'}>
            {textOf(state === 'playing' ? 'lib.running' : 'lib.working')}
          </span>
        )}
      </div>
      <div className="instance-card-foot">
        <button type="button" className="instance-card-open" title={name} onClick={open}>
          <strong className="truncate" dir="auto">
            {name}
          </strong>
          <span className="hint truncate">{joinFacts(contentSummary(instance), playSummary(instance))}</span>
        </button>
        <MenuButton label={textOf('act.more', { name })}>
          <MenuItem icon={Play} disabled={busy} onSelect={() => void playFlow(id)}>
            {textOf('act.play')}
          </MenuItem>
          <MenuItem icon={ArrowUpRight} onSelect={open}>
            {textOf('act.open')}
          </MenuItem>
          <MenuItem icon={FolderOpen} onSelect={() => openFolder('instance', id)}>
            {textOf('act.openFolder')}
          </MenuItem>
          <MenuItem icon={Copy} onSelect={duplicate}>
            {textOf('act.duplicate')}
          </MenuItem>
          <MenuSeparator />
          <MenuItem icon={Trash2} danger disabled={busy} onSelect={() => setDeleting(true)}>
            {textOf('act.delete')}
          </MenuItem>
        </MenuButton>
      </div>
      {deleting && <DeleteDialog instance={instance} onClose={() => setDeleting(false)} />}
    </article>
  );
}
