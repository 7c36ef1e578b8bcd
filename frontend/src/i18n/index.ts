// The text catalogue. English lies in `en/`, one file for each key prefix, and is built into the page. Every other
// language is a folder `<code>/` of the same files, which the build makes into one chunk (`vite.config.ts`), fetched
// only when that language is chosen.
import * as englishFiles from './en';
import { ENGLISH, type Language } from './languages';

type EnglishFiles = typeof englishFiles;
export type TextKey = { [Prefix in keyof EnglishFiles]: keyof EnglishFiles[Prefix] }[keyof EnglishFiles];
type TextParams = Record<string, string | number | null | undefined>;

/** The keys that have a form for one item beside them: "lib.count" for "lib.count1". */
type CountedKey<Key = TextKey> = Key extends `${infer General extends TextKey}1` ? General : never;

type Catalogue = ReadonlyMap<string, string>;

const ALWAYS_ENGLISH: TextKey = 'app.disclaimer';

const english: Catalogue = new Map(Object.values(englishFiles).flatMap((file) => Object.entries(file)));
type TextFile = Record<string, string>;

/** The files of each language but English, by code. */
const bundles = new Map<string, (() => Promise<TextFile>)[]>();
for (const [path, load] of Object.entries(
  import.meta.glob<TextFile>(['./*/*.json', '!./en/*.json'], { import: 'default' }),
)) {
  const code = path.split('/')[1] ?? '';
  bundles.set(code, [...(bundles.get(code) ?? []), load]);
}
const catalogues = new Map<Language, Catalogue>([[ENGLISH, english]]);
let current = ENGLISH;

/** Fetches the language's texts, once. Answers English when they cannot be had. */
export async function loadLanguage(language: Language): Promise<Language> {
  if (catalogues.has(language)) return language;
  const files = bundles.get(language.code);
  if (!files) return ENGLISH;
  const texts = await Promise.all(files.map((load) => load())).catch(() => undefined);
  if (!texts) return ENGLISH;
  catalogues.set(language, new Map(texts.flatMap((file) => Object.entries(file))));
  return language;
}

/** Makes a loaded language the page's. Components already shown keep their texts until they are rebuilt. */
export function applyLanguage(language: Language): void {
  current = language;
  document.documentElement.lang = language.locale;
  document.documentElement.dir = language.dir;
}

export function currentLanguage(): Language {
  return current;
}

/** The text in the chosen language, or nothing while that is English. */
export function localText(key: string): string | undefined {
  return current === ENGLISH ? undefined : catalogues.get(current)?.get(key);
}

/**
 * Right to left, a piece of text set apart, so that its own direction holds and its numbers and marks stay inside it:
 * a name, a version or a date among words of the other direction. Left to right it is the text as it is.
 */
export function isolated(text: string): string {
  return current.dir === 'rtl' ? `\u2068${text}\u2069` : text;
}

function filled(key: string, params: TextParams, fill: (value: string) => string): string | undefined {
  const text = (key === ALWAYS_ENGLISH ? undefined : localText(key)) ?? english.get(key);
  return text?.replace(/\{(\w+)\}/g, (placeholder, name: string) => {
    const value = params[name];
    return value === undefined || value === null ? placeholder : fill(String(value));
  });
}

/** For keys made from the back end's data, which may have no text. */
export function optionalText(key: string, params: TextParams = {}): string | undefined {
  return filled(key, params, isolated);
}

/** The text of a key, with each {placeholder} that has a value filled in. */
export function textOf(key: TextKey, params?: TextParams): string {
  return optionalText(key, params) ?? key;
}

/** A text that the launcher keeps, such as the name it gives an instance: its values go in as they are, with no
 *  marks of direction, which are for the screen alone. */
export function savedText(key: TextKey, params: TextParams = {}): string {
  return filled(key, params, (value) => value) ?? key;
}

/** The text for `n` items, which is also the parameter {n}. */
export function countText(key: CountedKey, n: number, params?: TextParams): string {
  return textOf(n === 1 ? `${key}1` : key, { n, ...params });
}

/** Languages whose nouns keep their capital inside a sentence: German, and those that write without letter case. */
const KEEP_CASE = new Set(['de', 'ja', 'zh', 'ko', 'th', 'ar']);

/** A heading such as "Resource packs" as it reads inside a sentence. */
export function inSentence(text: string): string {
  return KEEP_CASE.has(current.code) ? text : text.toLocaleLowerCase(current.locale);
}
