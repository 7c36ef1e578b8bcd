import { api } from '../../api/bridge';
import { textOf } from '../../i18n';
import { joinFacts } from '../../i18n/format';
import { boundAccount, displayName, keepAccounts, useAccounts } from '../../stores/accounts';
import { toastFailure } from '../../stores/toasts';
import { Select, SettingRow } from '../../ui';
import { kindName } from './AccountRow';

/** The account that one instance always plays as. A change is saved at once. */
export function PlayAsSetting({ instance }: { instance: string }) {
  const view = useAccounts();
  return (
    <SettingRow label={textOf('acct.playAs')} hint={textOf('acct.playAsHint')}>
      <Select
        aria-label={textOf('acct.playAs')}
        value={boundAccount(view, instance)?.id ?? ''}
        onChange={(id) => toastFailure(api.accountForInstance({ instance, account: id || null }).then(keepAccounts))}
      >
        <option value="">{textOf('acct.playAsDefault')}</option>
        {view?.accounts.map((account) => (
          <option key={account.id} value={account.id}>
            {joinFacts(displayName(account), kindName(account))}
          </option>
        ))}
      </Select>
    </SettingRow>
  );
}
