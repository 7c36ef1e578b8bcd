import { useQuery } from '@tanstack/react-query';
import { toErrorInfo } from '../../api/errors';
import { textOf } from '../../i18n';
import { joinFacts } from '../../i18n/format';
import { LANGUAGES, resolveLanguage } from '../../i18n/languages';
import { changeSettings, changeTheme, useAppInfo, useSettings } from '../../stores/settings';
import { toastFailure } from '../../stores/toasts';
import { wallpaperQuery } from '../../stores/wallpapers';
import { useState } from 'react';
import { Chips, Panel, Select, SettingRow, Switch } from '../../ui';
import { chooseWallpaper, WallpaperPicker } from './WallpaperPicker';

const THEMES = ['dark', 'light'] as const;
const WALLPAPERS = ['off', 'daily', 'pick'] as const;

function WallpaperRow() {
  const { bgMode, bgId } = useSettings();
  const [picking, setPicking] = useState(false);
  const { error } = useQuery(wallpaperQuery(bgMode, bgId));
  const unreachable = error && toErrorInfo(error).context.reason === 'hubUnreachable';
  return (
    <SettingRow label={textOf('bg.title')} hint={textOf(unreachable ? 'hub.unreachable' : 'bg.hint')}>
      <Chips
        label={textOf('bg.title')}
        options={WALLPAPERS.map((value) => ({ value, label: textOf(`bg.${value}`) }))}
        value={bgMode}
        onChange={(mode) => (mode === 'pick' ? setPicking(true) : chooseWallpaper({ bgMode: mode }))}
      />
      {picking && <WallpaperPicker onClose={() => setPicking(false)} />}
    </SettingRow>
  );
}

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
      <WallpaperRow />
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
