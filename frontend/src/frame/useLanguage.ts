import { useEffect, useState } from 'react';
import { applyLanguage, loadLanguage } from '../i18n';
import { type Language, resolveLanguage } from '../i18n/languages';

/** Loads and applies the language of the setting, and answers the one in force: none before the first is there. */
export function useLanguage(setting: string | undefined): Language | undefined {
  const [applied, setApplied] = useState<Language>();

  useEffect(() => {
    if (setting === undefined) return;
    let wanted = true;
    void loadLanguage(resolveLanguage(setting)).then((language) => {
      if (!wanted) return;
      applyLanguage(language);
      setApplied(language);
    });
    return () => {
      wanted = false;
    };
  }, [setting]);

  return applied;
}
