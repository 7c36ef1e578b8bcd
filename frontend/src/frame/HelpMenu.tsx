import { CircleHelp } from 'lucide-react';
import { api } from '../api/bridge';
import { textOf } from '../i18n';
import { helpPage, reportProblem } from '../stores/reports';
import { useAppInfo } from '../stores/settings';
import { toastFailure } from '../stores/toasts';
import { MenuButton, MenuItem, MenuSeparator } from '../ui';

const PAGES = [
  ['help.center', '/help/'],
  ['help.known', '/known-issues/'],
  ['help.status', '/status/'],
] as const;

export function HelpMenu() {
  const site = useAppInfo()?.helpSite;
  return (
    <MenuButton label={textOf('help.menu')} icon={CircleHelp}>
      {PAGES.map(([key, path]) => (
        <MenuItem key={key} onSelect={() => toastFailure(api.openHelp({ url: helpPage(site, path) }))}>
          {textOf(key)}
        </MenuItem>
      ))}
      <MenuSeparator />
      <MenuItem onSelect={() => reportProblem(null)}>{textOf('help.report')}</MenuItem>
    </MenuButton>
  );
}
