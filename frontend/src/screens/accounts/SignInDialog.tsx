import { Check, Copy } from 'lucide-react';
import { api } from '../../api/bridge';
import { textOf } from '../../i18n';
import { useStore } from '../../stores/store';
import { toastFailure } from '../../stores/toasts';
import { Button, Dialog, Loading, useFlash } from '../../ui';
import { loginWait } from './signIn';
import './accounts.css';

function cancel(): void {
  toastFailure(api.q7idLoginCancel());
}

/** Shown while the player signs in in the browser. The link is there for when no browser opens. */
export function SignInDialog() {
  const wait = useStore(loginWait);
  const [copied, flashCopied] = useFlash();
  if (!wait) return null;

  const copyLink = () => toastFailure(navigator.clipboard.writeText(wait.url ?? '').then(flashCopied));
  const actions = (
    <>
      <Button icon={copied ? Check : Copy} disabled={!wait.url} onClick={copyLink}>
        {textOf(copied ? 'acct.copied' : 'acct.copyLink')}
      </Button>
      <Button onClick={cancel}>{textOf('act.cancel')}</Button>
    </>
  );
  return (
    <Dialog title={textOf('acct.browserTitle')} size="small" actions={actions} onClose={cancel}>
      <p className="dialog-text">{textOf('acct.browserBody')}</p>
      <Loading text={textOf('acct.waiting')} />
      {wait.url && (
        <p className="sign-in-link selectable mono" dir="ltr">
          {wait.url}
        </p>
      )}
    </Dialog>
  );
}
