import { textOf } from '../../i18n';
import { Page, PageHeader } from '../../ui';
import { LauncherPanel } from './LauncherPanel';

export function SettingsScreen() {
  return (
    <Page narrow>
      <PageHeader title={textOf('set.title')} />
      <LauncherPanel />
    </Page>
  );
}
