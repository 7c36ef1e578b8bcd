import { LogIn, UserPlus } from 'lucide-react';
import { useState } from 'react';
import { api } from '../../api/bridge';
import type { AccountsView } from '../../api/generated';
import { optionalText, textOf } from '../../i18n';
import { errorText } from '../../i18n/errorText';
import { keepAccounts, useAccounts } from '../../stores/accounts';
import { Button, Form, MenuItem, MenuSeparator, Popover, useAction } from '../../ui';
import { AccountRow } from './AccountRow';
import { NickField } from './NickField';
import { signIn } from './signIn';

function AddGuest({ busy, onAdd }: { busy: boolean; onAdd: (nick: string) => void }) {
  const [nick, setNick] = useState<string>();
  if (nick === undefined) {
    return (
      <MenuItem icon={UserPlus} onSelect={() => setNick('')}>
        {textOf('acct.addGuest')}
      </MenuItem>
    );
  }
  return (
    <Form className="accounts-block cluster" onSubmit={() => onAdd(nick)}>
      <NickField className="grow" autoFocus value={nick} onChange={setNick} />
      <Button type="submit" variant="primary" busy={busy} disabled={nick === ''}>
        {textOf('act.save')}
      </Button>
    </Form>
  );
}

export function AccountsPopover({ anchor, onClose }: { anchor: HTMLElement; onClose: () => void }) {
  const view = useAccounts();
  const switchTo = useAction(async (command: Promise<AccountsView>) => {
    keepAccounts(await command);
    onClose();
  });

  function startSignIn() {
    onClose();
    void signIn();
  }

  return (
    <Popover className="accounts" label={textOf('acct.title')} anchor={anchor} onClose={onClose}>
      <h3>{textOf('acct.title')}</h3>
      <div role="radiogroup" aria-label={textOf('acct.title')}>
        {view?.accounts.map((account) => (
          <AccountRow
            key={account.id}
            account={account}
            active={account.id === view.active}
            onChoose={account.signedOut ? startSignIn : () => switchTo.run(api.accountSelect({ id: account.id }))}
          />
        ))}
      </div>
      <MenuSeparator />
      <MenuItem icon={LogIn} onSelect={startSignIn}>
        {textOf('acct.signInQ7')}
      </MenuItem>
      <AddGuest busy={switchTo.busy} onAdd={(nick) => switchTo.run(api.accountAddGuest({ nick }))} />
      {switchTo.error && (
        <p className="accounts-block hint text-bad" role="alert">
          {errorText(switchTo.error)}
        </p>
      )}
      {view?.accounts.some(({ kind }) => kind === 'q7Id') && (
        <p className="accounts-block hint">
          {(view.secretFallback && optionalText(`acct.stored.${view.secretFallback}`)) ||
            textOf(`acct.stored.${view.secretBackend}`)}
        </p>
      )}
    </Popover>
  );
}
