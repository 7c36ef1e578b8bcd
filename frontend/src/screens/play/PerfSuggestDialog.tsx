import { Gauge } from 'lucide-react';
import { textOf } from '../../i18n';
import { useStore } from '../../stores/store';
import { useJobFinished } from '../../stores/tasks';
import { Button, Dialog } from '../../ui';
import { hardwareLine } from './hardwareLine';
import { acceptPerf, afterPerfJob, declinePerf, perfSuggestDialog } from './playFlow';

/** Offers a weak machine the low level before an instance is first played. */
export function PerfSuggestDialog() {
  const shown = useStore(perfSuggestDialog);
  useJobFinished(afterPerfJob);
  if (!shown) return null;

  const { id, offer } = shown;
  const actions = (
    <>
      <Button onClick={() => declinePerf(id)}>{textOf('perf.askNo')}</Button>
      <Button type="submit" variant="primary" icon={Gauge}>
        {textOf('perf.askOn')}
      </Button>
    </>
  );
  return (
    <Dialog
      title={textOf('perf.askTitle')}
      size="small"
      actions={actions}
      onClose={() => declinePerf(id)}
      onSubmit={() => acceptPerf(id)}
    >
      <p>{textOf('perf.askBody', { hw: hardwareLine(offer.hardware) })}</p>
    </Dialog>
  );
}
