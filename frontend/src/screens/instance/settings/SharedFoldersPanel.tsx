import { useQuery } from '@tanstack/react-query';
import { api, type ResultOf } from '../../../api/bridge';
import { textOf } from '../../../i18n';
import { joinFacts, joinLines } from '../../../i18n/format';
import { invalidate } from '../../../stores/queryClient';
import { useIsBusy } from '../../../stores/tasks';
import { pushToast, toastError } from '../../../stores/toasts';
import { Loaded, Panel, SettingRow, Switch, useAction } from '../../../ui';

type Status = ResultOf<'shared_status'>[number];
type Kind = Status['kind'];

/** The options and the server list are single files and always copied: nothing to remark on. */
function isCopiedFolder(kind: Kind, mode: Status['mode']): boolean {
  return mode === 'copy' && kind !== 'options' && kind !== 'servers';
}

function statusText({ kind, on, others, mode }: Status): string {
  if (!on) return textOf(`shared.hint.${kind}`);
  const sharers =
    others.length > 0 ? textOf('shared.withOthers', { names: others.join(', ') }) : textOf('shared.onlyThis');
  return joinFacts(sharers, isCopiedFolder(kind, mode) && textOf('shared.copyShort'));
}

async function switchSharing(id: string, kind: Kind, on: boolean): Promise<void> {
  const { moved, same, renamed, copied, mode } = await api.setShared({ id, kind, on });
  pushToast({
    kind: renamed.length > 0 ? 'warn' : 'ok',
    title: textOf(on ? 'shared.onToast' : 'shared.offToast', { what: textOf(`shared.kind.${kind}`) }),
    body: joinLines(
      on && moved + same > 0 && textOf('shared.merged', { moved, same }),
      ...renamed.map(([from, to]) => textOf('shared.renamed', { from, to })),
      !on && copied > 0 && textOf('shared.copiedBack', { n: copied }),
      on && isCopiedFolder(kind, mode) && textOf('shared.copyMode'),
    ),
  });
}

export function SharedFoldersPanel({ id }: { id: string }) {
  const statuses = useQuery({ queryKey: ['shared', id], queryFn: () => api.sharedStatus({ id }) });
  const busy = useIsBusy(id);
  const change = useAction(
    (kind: Kind, on: boolean) => switchSharing(id, kind, on).finally(() => invalidate(['shared'])),
    toastError,
  );

  return (
    <Panel title={textOf('shared.title')}>
      <Loaded query={statuses}>
        {(all) =>
          all.map((status) => (
            <SettingRow key={status.kind} label={textOf(`shared.kind.${status.kind}`)} hint={statusText(status)}>
              <Switch
                label={textOf(`shared.kind.${status.kind}`)}
                checked={status.on}
                disabled={busy || change.busy}
                onChange={(on) => change.run(status.kind, on)}
              />
            </SettingRow>
          ))
        }
      </Loaded>
      <p className="hint">{textOf('shared.note')}</p>
    </Panel>
  );
}
