import { ExternalLink } from 'lucide-react';
import { api } from '../../api/bridge';
import { textOf } from '../../i18n';
import { instanceTag } from '../../stores/instances';
import { useStore } from '../../stores/store';
import { toastFailure } from '../../stores/toasts';
import { Button, Dialog } from '../../ui';
import { noFitDialog } from './catalog';

const close = () => noFitDialog.set(null);

/** Says that a catalog entry has no file for the instance, and leads to its page, where there may be more. */
export function NoFitDialog() {
  const shown = useStore(noFitDialog);
  if (!shown) return null;

  const { entry, instance } = shown;
  const url = entry.sourceUrl;
  const actions = (
    <>
      <Button onClick={close}>{textOf('act.close')}</Button>
      {url && (
        <Button variant="primary" icon={ExternalLink} onClick={() => toastFailure(api.openKvn({ url }).then(close))}>
          {textOf('hub.openOnKvn')}
        </Button>
      )}
    </>
  );
  return (
    <Dialog title={textOf('hub.noFitTitle')} subtitle={entry.title} size="small" actions={actions} onClose={close}>
      <p>{textOf('hub.noFit', { inst: instance.name, tag: instanceTag(instance) })}</p>
      <p className="hint">{textOf('hub.noFitWhy')}</p>
    </Dialog>
  );
}
