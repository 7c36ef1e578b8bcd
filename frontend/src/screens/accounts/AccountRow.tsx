import { Check, LogOut, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { api } from '../../api/bridge';
import { textOf } from '../../i18n';
import { type Account, displayName, keepAccounts } from '../../stores/accounts';
import { pushToast } from '../../stores/toasts';
import { ConfirmDialog, IconButton } from '../../ui';
import { AccountSummary } from './AccountSummary';

export function kindName(account: Account): string {
  return textOf(account.kind === 'guest' ? 'acct.kindGuest' : 'acct.kindQ7');
}

const REMOVALS = {
  guest: { icon: Trash2, label: 'acct.remove', title: 'acct.removeTitle', body: 'acct.removeBody' },
  q7Id: { icon: LogOut, label: 'acct.signOut', title: 'acct.signOutTitle', body: 'acct.signOutBody' },
} as const;

function detailOf(account: Account): string {
  if (account.signedOut) return textOf('acct.signedOut');
  const name = account.displayName;
  return name && name !== account.nick ? textOf('acct.kindQ7As', { name }) : kindName(account);
}

async function removeAccount(account: Account): Promise<void> {
  const { accounts, revoked } = await api.accountRemove({ id: account.id });
  keepAccounts(accounts);
  if (account.kind === 'guest') return;
  const title = textOf('acct.signedOutDone', { name: displayName(account) });
  pushToast(revoked === false ? { kind: 'warn', title, body: textOf('acct.revokeOffline') } : { kind: 'ok', title });
}

export function AccountRow({ account, active, onChoose }: { account: Account; active: boolean; onChoose: () => void }) {
  const [removing, setRemoving] = useState(false);
  const name = displayName(account);
  const removal = REMOVALS[account.kind];
  return (
    <div className="account-row">
      <button type="button" className="menu-item" role="radio" aria-checked={active} onClick={onChoose}>
        <AccountSummary name={name} detail={detailOf(account)} signedOut={account.signedOut} />
        {active && <Check className="menu-check" aria-hidden />}
      </button>
      <IconButton icon={removal.icon} size="small" label={textOf(removal.label)} onClick={() => setRemoving(true)} />
      {removing && (
        <ConfirmDialog
          danger
          title={textOf(removal.title, { name })}
          confirmLabel={textOf(removal.label)}
          onConfirm={() => removeAccount(account)}
          onClose={() => setRemoving(false)}
        >
          {textOf(removal.body)}
        </ConfirmDialog>
      )}
    </div>
  );
}
