import { ChevronsUpDown } from 'lucide-react';
import { textOf } from '../../i18n';
import { activeAccount, boundAccount, displayName, useAccounts } from '../../stores/accounts';
import { useSettings } from '../../stores/settings';
import { usePopover } from '../../ui';
import { AccountSummary } from '../accounts/AccountSummary';
import { AccountsPopover } from '../accounts/AccountsPopover';

/** Who the instance would be played as. */
export function AccountButton({ instance }: { instance?: string }) {
  const { nick } = useSettings();
  const accounts = useAccounts();
  const { trigger, opened } = usePopover();
  const own = boundAccount(accounts, instance);
  const account = own ?? activeAccount(accounts);
  const kind = textOf(account?.signedOut ? 'acct.signedOut' : account?.kind === 'q7Id' ? 'bar.q7id' : 'bar.guest');

  return (
    <>
      <button type="button" className="bar-item bar-account" title={textOf('acct.title')} {...trigger}>
        <AccountSummary
          name={account ? displayName(account) : (nick ?? '')}
          detail={own ? textOf('bar.forInstance', { kind }) : kind}
          signedOut={account?.signedOut}
        />
        <ChevronsUpDown aria-hidden />
      </button>
      {opened && <AccountsPopover {...opened} />}
    </>
  );
}
