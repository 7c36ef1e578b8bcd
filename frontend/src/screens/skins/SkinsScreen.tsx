import { useQuery } from '@tanstack/react-query';
import { LogIn } from 'lucide-react';
import { textOf } from '../../i18n';
import { activeAccount, displayName, useAccounts } from '../../stores/accounts';
import { useSettings } from '../../stores/settings';
import { skinsQuery } from '../../stores/skins';
import { Button, Loaded, Note, Page, PageHeader } from '../../ui';
import { signIn } from '../accounts/signIn';
import { CatalogSkins } from '../catalog/CatalogSkins';
import { AccountWardrobe } from './AccountWardrobe';
import { LocalWardrobe } from './LocalWardrobe';
import './skins.css';

export function SkinsScreen() {
  const account = activeAccount(useAccounts());
  const nick = useSettings().nick ?? '';
  const list = useQuery({ ...skinsQuery, enabled: account?.kind !== 'q7Id' });

  if (account?.kind === 'q7Id' && account.signedOut) {
    return (
      <Page>
        <PageHeader title={textOf('nav.skins')} />
        <Note
          tone="warn"
          actions={
            <Button icon={LogIn} onClick={() => void signIn()}>
              {textOf('acct.signInQ7')}
            </Button>
          }
        >
          {textOf('skins.signedOutLine', { name: displayName(account) })}
        </Note>
      </Page>
    );
  }
  const subtitle =
    account?.kind === 'q7Id'
      ? textOf('skins.subAccount', { name: displayName(account) })
      : textOf('skins.subGuest', { nick: account ? displayName(account) : nick });
  return (
    <Page>
      <PageHeader title={textOf('nav.skins')} subtitle={subtitle} />
      {account?.kind === 'q7Id' ? (
        <AccountWardrobe key={account.id} account={account.id} />
      ) : (
        <Loaded query={list}>{(loaded) => <LocalWardrobe list={loaded} />}</Loaded>
      )}
      <CatalogSkins />
    </Page>
  );
}
