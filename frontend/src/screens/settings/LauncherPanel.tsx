import { textOf } from '../../i18n';
import { joinFacts } from '../../i18n/format';
import { LANGUAGES, resolveLanguage } from '../../i18n/languages';
import { changeSettings, changeTheme, useAppInfo, useSettings } from '../../stores/settings';
import { toastFailure } from '../../stores/toasts';
import { Chips, Panel, Select, SettingRow, Switch } from '../../ui';

const THEMES = ['dark', 'light'] as const;

function LanguageSelect() {
  return (
    <Select
      aria-label={textOf('set.language')}
      value={useSettings().language}
      onChange={(language) => toastFailure(changeSettings({ language }))}
    >
      <option value="auto">{textOf('set.languageAuto', { name: resolveLanguage('auto').name })}</option>
      {LANGUAGES.map(({ code, name, locale, dir }) => (
        <option key={code} value={code} lang={locale} dir={dir}>
          {name}
        </option>
      ))}
    </Select>
  );
}

export function LauncherPanel() {
  const settings = useSettings();
  const info = useAppInfo();
  return (
    <Panel title={textOf('set.launcher')}>
      <SettingRow label={textOf('set.theme')}>
        <Chips
          label={textOf('set.theme')}
          options={THEMES.map((value) => ({ value, label: textOf(`set.${value}`) }))}
          value={settings.theme}
          onChange={(theme) => toastFailure(changeTheme(theme))}
        />
      </SettingRow>
      <SettingRow label={textOf('set.language')}>
        <LanguageSelect />
      </SettingRow>
      <SettingRow label={textOf('set.whilePlaying')} hint={textOf('set.whilePlayingHint')}>
        <Switch
          label={textOf('set.whilePlaying')}
          checked={settings.hideWhilePlaying}
          onChange={(hideWhilePlaying) => toastFailure(changeSettings({ hideWhilePlaying }))}
        />
      </SettingRow>
      <SettingRow label={textOf('set.version')}>
        <span className="hint selectable">
          {info && joinFacts(`${info.productName} ${info.version}`, info.portable && 'portable')}
        </span>
      </SettingRow>
    </Panel>
  );
}
