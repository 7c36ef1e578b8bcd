import { useState } from 'react';
import { api, type ArgsOf } from '../../api/bridge';
import type { ImportScan } from '../../api/generated';
import { textOf } from '../../i18n';
import { invalidate } from '../../stores/queryClient';
import { track } from '../../stores/tasks';
import { toastError } from '../../stores/toasts';
import { Button, Dialog, Note, useAction } from '../../ui';
import { ChoiceCard, type Selection, sharesMods } from './ChoiceCard';

/** Settles once the back end has taken the job or refused it, so that the source can be forgotten. */
function startImport(request: ArgsOf<'import_run'>): Promise<void> {
  const retry = () => void startImport(request);
  return api.importRun(request).then(
    (job) => track(job, retry),
    (thrown) => toastError(thrown, retry),
  );
}

export function ChoiceStep({ scan, onBack, onClose }: { scan: ImportScan; onBack: () => void; onClose: () => void }) {
  const { token, kind, path, choices } = scan;
  const [selections, setSelections] = useState(() =>
    choices.map((choice, index): Selection => ({ choice, ticked: index === 0, approved: [] })),
  );
  const ticked = selections.filter((selection) => selection.ticked);
  const sharing = sharesMods(choices);

  const run = useAction(async () => {
    for (const { choice, approved } of ticked) {
      const name = kind === 'minecraft' ? textOf('imp.importedName', { label: choice.label }) : null;
      await startImport({ token, key: choice.key, include: approved, name });
    }
    void invalidate(['instances']);
    onClose();
  });

  const actions = (
    <>
      <p className="import-foot hint">{textOf('imp.copyNote')}</p>
      <Button disabled={run.busy} onClick={onBack}>
        {textOf('imp.back')}
      </Button>
      <Button type="submit" variant="primary" busy={run.busy} disabled={ticked.length === 0}>
        {ticked.length > 1 ? textOf('imp.run', { n: ticked.length }) : textOf('imp.run1')}
      </Button>
    </>
  );
  return (
    <Dialog
      title={textOf('imp.pickSub', { src: path })}
      size="large"
      actions={actions}
      onClose={onClose}
      onSubmit={run.run}
    >
      {sharing && <Note>{textOf('imp.sharedNote')}</Note>}
      <div className="stack tight">
        {selections.map((selection, index) => (
          <ChoiceCard
            key={selection.choice.key}
            selection={selection}
            sharing={sharing}
            onChange={(changed) => setSelections(selections.with(index, changed))}
          />
        ))}
      </div>
    </Dialog>
  );
}
