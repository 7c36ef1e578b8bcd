import { textOf } from '../../i18n';
import { Page, PageHeader } from '../../ui';
import { AboutPanel } from './AboutPanel';
import { GamePanel } from './GamePanel';
import { LauncherPanel } from './LauncherPanel';
import { PrivacyPanel } from './PrivacyPanel';
import { UpdatePanel } from './UpdatePanel';

export function SettingsScreen() {
  return (
    <Page narrow>
      <PageHeader title={textOf('set.title')} />
      <GamePanel />
      <LauncherPanel />
      <UpdatePanel />
      <PrivacyPanel />
      <AboutPanel />
    </Page>
  );
}
