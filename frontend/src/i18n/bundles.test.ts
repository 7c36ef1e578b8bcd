// Every language is checked against English: the same files and keys, the same placeholders, and words of its own.
import { describe, expect, it, vi } from 'vitest';
import { applyLanguage, loadLanguage, textOf } from '.';
import { ENGLISH, LANGUAGES } from './languages';

const files = import.meta.glob<Record<string, string>>('./*/*.json', { eager: true, import: 'default' });

function textsOf(code: string): Map<string, string> {
  const own = Object.entries(files).filter(([path]) => path.startsWith(`./${code}/`));
  return new Map(own.flatMap(([, texts]) => Object.entries(texts)));
}

function filesOf(code: string): string[] {
  return Object.keys(files)
    .filter((path) => path.startsWith(`./${code}/`))
    .map((path) => path.slice(code.length + 3))
    .sort();
}

const placeholders = (text: string) => [...text.matchAll(/\{\w+\}/g)].map(([each]) => each).sort();

/** Texts that may well read the same in another language: names, codes, numbers and single words such as "Java". */
const mayStayEnglish = (text: string) => !/\p{L}{3,}\s+\p{L}{3,}/u.test(text.replace(/\{\w+\}/g, ''));

const english = textsOf('en');
const others = LANGUAGES.filter((language) => language !== ENGLISH);

describe.each(others.map((language) => [language.code, language] as const))('the %s texts', (code, language) => {
  const texts = textsOf(code);

  it('have the files and keys of English, each with its placeholders', () => {
    expect(filesOf(code)).toEqual(filesOf('en'));
    expect([...texts.keys()].sort()).toEqual([...english.keys()].sort());
    const differing = [...english].filter(([key, text]) => {
      const own = texts.get(key);
      return own !== undefined && placeholders(own).join() !== placeholders(text).join();
    });
    expect(differing.map(([key]) => key)).toEqual([]);
  });

  it('are not English in disguise', () => {
    const sentences = [...english].filter(([, text]) => !mayStayEnglish(text));
    const same = sentences.filter(([key, text]) => texts.get(key)?.trim() === text.trim()).map(([key]) => key);
    // A sentence or two may keep its English, such as a product's name of two words.
    expect(same.length, same.slice(0, 20).join(', ')).toBeLessThanOrEqual(Math.ceil(sentences.length / 100));
  });

  it('are used once loaded, with English kept for the disclaimer', async () => {
    const root = { lang: '', dir: '' };
    vi.stubGlobal('document', { documentElement: root });
    expect(await loadLanguage(language)).toBe(language);
    applyLanguage(language);
    try {
      expect(root).toEqual({ lang: language.locale, dir: code === 'ar' ? 'rtl' : 'ltr' });
      expect(textOf('set.title')).toBe(texts.get('set.title'));
      expect(textOf('app.disclaimer')).toBe(english.get('app.disclaimer'));
    } finally {
      applyLanguage(ENGLISH);
      vi.unstubAllGlobals();
    }
  });
});
