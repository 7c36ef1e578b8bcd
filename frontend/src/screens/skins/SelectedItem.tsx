import { Check, Pencil, Shirt, Trash2, X } from 'lucide-react';
import { useState } from 'react';
import { api } from '../../api/bridge';
import type { Wardrobe } from '../../api/generated';
import { toErrorInfo } from '../../api/errors';
import { textOf } from '../../i18n';
import { keepWardrobe } from '../../stores/skins';
import { pushToast } from '../../stores/toasts';
import { Button, Chips, ConfirmDialog, Form, IconButton, TextField, useAction } from '../../ui';
import type { CardItem } from './SkinCard';
import { skinErrorText } from './skinErrors';

const MAX_LABEL = 32;

function toastSkinError(thrown: unknown) {
  pushToast({ kind: 'bad', title: textOf('err.title'), body: skinErrorText(toErrorInfo(thrown)) });
}

/** Runs a wardrobe change and takes in the wardrobe it answers with. */
function useChange() {
  return useAction((change: Promise<Wardrobe>) => change.then(keepWardrobe), toastSkinError);
}

function LabelEditor({ item, onDone }: { item: CardItem; onDone: () => void }) {
  const [label, setLabel] = useState(item.label);
  const save = useAction(() => api.skinUpdate({ id: item.id, label }).then(keepWardrobe).then(onDone), toastSkinError);
  return (
    <Form className="skin-rename" onSubmit={save.run}>
      <TextField
        value={label}
        maxLength={MAX_LABEL}
        aria-label={textOf('skins.rename')}
        autoFocus
        onChange={setLabel}
      />
      <IconButton type="submit" icon={Check} label={textOf('act.save')} busy={save.busy} />
      <IconButton icon={X} label={textOf('act.cancel')} onClick={onDone} />
    </Form>
  );
}

export function SelectedItem({ item, worn }: { item: CardItem; worn: boolean }) {
  const [renaming, setRenaming] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const change = useChange();
  const isSkin = item.kind === 'skin';
  const slot = isSkin ? 'skin' : 'cape';

  return (
    <div className="skin-selected">
      {renaming ? (
        <LabelEditor key={item.id} item={item} onDone={() => setRenaming(false)} />
      ) : (
        <div className="skin-selected-title">
          <h2 className="truncate">{item.label}</h2>
          <IconButton icon={Pencil} label={textOf('skins.rename')} onClick={() => setRenaming(true)} />
          <IconButton icon={Trash2} label={textOf('act.delete')} onClick={() => setDeleting(true)} />
        </div>
      )}
      {isSkin && (
        <Chips
          label={textOf('skins.arms')}
          value={item.slim ? 'slim' : 'classic'}
          disabled={change.busy}
          options={[
            { value: 'classic', label: textOf('skins.classicArms') },
            { value: 'slim', label: textOf('skins.slimArms') },
          ]}
          onChange={(model) => change.run(api.skinUpdate({ id: item.id, model }))}
        />
      )}
      {worn ? (
        <Button busy={change.busy} onClick={() => change.run(api.skinWear({ [slot]: '' }))}>
          {textOf(isSkin ? 'skins.takeOff' : 'skins.takeOffCape')}
        </Button>
      ) : (
        <Button
          variant="primary"
          icon={Shirt}
          busy={change.busy}
          onClick={() => change.run(api.skinWear({ [slot]: item.id }))}
        >
          {textOf(isSkin ? 'skins.wear' : 'skins.wearCape')}
        </Button>
      )}
      {deleting && (
        <ConfirmDialog
          title={textOf('skins.deleteTitle', { name: item.label })}
          confirmLabel={textOf('act.delete')}
          danger
          onConfirm={() => api.skinRemove({ id: item.id }).then(keepWardrobe)}
          onClose={() => setDeleting(false)}
        >
          {textOf('skins.deleteBody')}
        </ConfirmDialog>
      )}
    </div>
  );
}
