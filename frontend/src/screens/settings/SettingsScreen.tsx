import { textOf } from '../../i18n';
import { Page, PageHeader } from '../../ui';
import { AboutPanel } from './AboutPanel';
import { GamePanel } from './GamePanel';
import { LauncherPanel } from './LauncherPanel';
import { PrivacyPanel } from './PrivacyPanel';

export function SettingsScreen() {
  return (
    <Page narrow>
      <PageHeader title={textOf('set.title')} />
      <GamePanel />
      <LauncherPanel />
      <PrivacyPanel />
      <AboutPanel />
    </Page>
  );
}
