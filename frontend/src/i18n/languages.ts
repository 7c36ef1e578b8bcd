export interface Language {
  code: string;
  /** The language's name for itself. */
  name: string;
  /** The tag for `lang` attributes and for number and date formats. */
  locale: string;
  dir: 'ltr' | 'rtl';
}

function language(code: string, name: string, locale = code, dir: Language['dir'] = 'ltr'): Language {
  return { code, name, locale, dir };
}

export const ENGLISH = language('en', 'English');

export const LANGUAGES: readonly Language[] = [
  ENGLISH,
  language('vi', 'Tiếng Việt'),
  language('es', 'Español'),
  language('pt', 'Português (Brasil)', 'pt-BR'),
  language('ru', 'Русский'),
  language('id', 'Bahasa Indonesia'),
  language('th', 'ไทย'),
  language('zh', '简体中文', 'zh-CN'),
  language('ja', '日本語'),
  language('ko', '한국어'),
  language('fr', 'Français'),
  language('de', 'Deutsch'),
  language('tr', 'Türkçe'),
  language('pl', 'Polski'),
  language('it', 'Italiano'),
  language('ar', 'العربية', 'ar', 'rtl'),
];

function systemLanguages(): readonly string[] {
  return navigator.languages.length > 0 ? navigator.languages : [navigator.language];
}

/** The language that the setting names, else the first of the system's that we have, else English. */
export function resolveLanguage(setting: string, preferred = systemLanguages()): Language {
  const codes = [setting, ...preferred.map((tag) => tag.toLowerCase().split(/[-_]/)[0])];
  return codes.map((code) => LANGUAGES.find((known) => known.code === code)).find(Boolean) ?? ENGLISH;
}
