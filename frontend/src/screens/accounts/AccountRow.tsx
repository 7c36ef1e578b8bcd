import { Check, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { api } from '../../api/bridge';
import { textOf } from '../../i18n';
import { type Account, displayName, keepAccounts } from '../../stores/accounts';
import { ConfirmDialog, IconButton } from '../../ui';
import { AccountSummary } from './AccountSummary';

export function kindName(account: Account): string {
  return textOf(account.kind === 'guest' ? 'acct.kindGuest' : 'acct.kindQ7');
}

async function removeAccount(id: string): Promise<void> {
  keepAccounts((await api.accountRemove({ id })).accounts);
}

export function AccountRow({ account, active, onChoose }: { account: Account; active: boolean; onChoose: () => void }) {
  const [removing, setRemoving] = useState(false);
  const name = displayName(account);
  return (
    <div className="account-row">
      <button type="button" className="menu-item" role="radio" aria-checked={active} onClick={onChoose}>
        <AccountSummary name={name} detail={kindName(account)} />
        {active && <Check className="menu-check" aria-hidden />}
      </button>
      <IconButton icon={Trash2} size="small" label={textOf('acct.remove')} onClick={() => setRemoving(true)} />
      {removing && (
        <ConfirmDialog
          danger
          title={textOf('acct.removeTitle', { name })}
          confirmLabel={textOf('acct.remove')}
          onConfirm={() => removeAccount(account.id)}
          onClose={() => setRemoving(false)}
        >
          {textOf('acct.removeBody')}
        </ConfirmDialog>
      )}
    </div>
  );
}
