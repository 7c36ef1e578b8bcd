import { X } from 'lucide-react';
import { textOf } from '../i18n';
import { errorText } from '../i18n/errorText';
import { useStore } from '../stores/store';
import { dismissToast, type Toast, toasts } from '../stores/toasts';
import { IconButton } from '../ui';
import { ErrorDetails, OpenLogsButton, RetryButton } from '../ui/ErrorPanel';
import { TONE_ICONS } from '../ui/status';
import './Toasts.css';

function ToastCard({ toast, onDismiss }: { toast: Toast; onDismiss: () => void }) {
  const { kind, title, body, error, retry, logs } = toast;
  const Icon = TONE_ICONS[kind];

  function dismissAndRetry() {
    onDismiss();
    retry?.();
  }

  return (
    <div className="toast" data-tone={kind} role={kind === 'bad' ? 'alert' : 'status'}>
      <Icon aria-hidden />
      <div className="toast-text">
        <h3>{title}</h3>
        {/* The cause comes first: beside an error, the body tells what the failure left. */}
        {error && <p className="hint">{errorText(error)}</p>}
        {body && <p className="hint">{body}</p>}
        {error && <ErrorDetails error={error} />}
        <div className="cluster">
          {retry && <RetryButton onRetry={dismissAndRetry} />}
          {logs && <OpenLogsButton path={logs} />}
        </div>
      </div>
      <IconButton icon={X} size="small" label={textOf('act.dismiss')} onClick={onDismiss} />
    </div>
  );
}

export function Toasts() {
  return (
    <div className="toasts">
      {useStore(toasts).map((toast) => (
        <ToastCard key={toast.id} toast={toast} onDismiss={() => dismissToast(toast.id)} />
      ))}
    </div>
  );
}
