import { X } from 'lucide-react';
import { type ReactNode, useId, useRef } from 'react';
import { createPortal } from 'react-dom';
import { textOf } from '../i18n';
import { Button, IconButton } from './Button';
import './Dialog.css';
import { ErrorPanel } from './ErrorPanel';
import { Form } from './fields';
import { useAction } from './hooks';
import { useOverlay } from './overlay';

interface DialogProps {
  title: string;
  subtitle?: ReactNode;
  size?: 'small' | 'medium' | 'large';
  /** The buttons at the foot, the main one last. */
  actions?: ReactNode;
  onClose: () => void;
  /** Runs on Enter in a field and for a button of type "submit". */
  onSubmit?: () => void;
  children?: ReactNode;
}

/** A modal dialog, open for as long as it is rendered. */
export function Dialog({ title, subtitle, size = 'medium', actions, onClose, onSubmit, children }: DialogProps) {
  const scrim = useRef<HTMLDivElement>(null);
  const dialog = useRef<HTMLDivElement>(null);
  const titleId = useId();
  useOverlay(dialog, onClose, (pressed) => pressed === scrim.current);

  return createPortal(
    <div ref={scrim} className="scrim">
      <div
        ref={dialog}
        className="dialog"
        data-size={size}
        role="dialog"
        aria-modal
        aria-labelledby={titleId}
        tabIndex={-1}
      >
        <Form onSubmit={onSubmit}>
          <header>
            <h2 id={titleId}>{title}</h2>
            {subtitle && <p className="hint">{subtitle}</p>}
          </header>
          <div className="dialog-body">{children}</div>
          {actions && <footer>{actions}</footer>}
        </Form>
        <IconButton className="dialog-close" icon={X} size="small" label={textOf('act.close')} onClick={onClose} />
      </div>
    </div>,
    document.body,
  );
}

interface ConfirmDialogProps {
  title: string;
  confirmLabel: string;
  /** For what cannot be undone. */
  danger?: boolean;
  /** The dialog closes when this succeeds, and shows the failure otherwise. */
  onConfirm: () => Promise<unknown>;
  onClose: () => void;
  children: ReactNode;
}

export function ConfirmDialog({ title, confirmLabel, danger, onConfirm, onClose, children }: ConfirmDialogProps) {
  const confirm = useAction(() => onConfirm().then(onClose));
  const actions = (
    <>
      <Button onClick={onClose}>{textOf('act.cancel')}</Button>
      <Button type="submit" variant={danger ? 'danger' : 'primary'} busy={confirm.busy}>
        {confirmLabel}
      </Button>
    </>
  );
  return (
    <Dialog title={title} size="small" actions={actions} onClose={onClose} onSubmit={confirm.run}>
      <div className="dialog-text">{children}</div>
      {confirm.error && <ErrorPanel error={confirm.error} onRetry={confirm.run} />}
    </Dialog>
  );
}
