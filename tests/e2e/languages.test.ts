import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { expect, type Launcher, test } from './rig';
import { createInstance } from './rig/instances';
import { projectDir } from '../services/cache';
import { buildDir } from './rig/launcher';

/** Texts that overflow the box that clips them, other than those that end in an ellipsis on purpose. */
const cutOff = (launcher: Launcher) =>
  launcher.evaluate(() =>
    [...document.querySelectorAll<HTMLElement>('body *')]
      .filter((element) => {
        if (element.closest('.truncate, [data-scroll], .virtual-list') || element.childElementCount > 0) return false;
        const style = getComputedStyle(element);
        const clips = style.overflowX !== 'visible' || style.overflowY !== 'visible';
        const over = element.scrollWidth > element.clientWidth + 1 || element.scrollHeight > element.clientHeight + 1;
        return clips && over && style.textOverflow !== 'ellipsis' && element.innerText.trim() !== '';
      })
      .map((element) => element.innerText.trim().slice(0, 40)),
  );

const english = { settings: 'Settings', language: 'Language' };
const languages = [
  { name: 'Deutsch', code: 'de', dir: 'ltr', settings: 'Einstellungen', language: 'Sprache', library: 'Bibliothek' },
  { name: '日本語', code: 'ja', dir: 'ltr', settings: '設定', language: '言語', library: 'ライブラリ' },
  { name: 'العربية', code: 'ar', dir: 'rtl', settings: 'الإعدادات', language: 'اللغة', library: 'المكتبة' },
];

test('the page holds English alone: every other language is a chunk of its own, fetched on demand', async () => {
  const assets = join(buildDir, 'frontend/assets');
  const files = await readdir(assets);
  const chunks = files.filter((file) => /^[a-z]{2}-[\w-]+\.js$/.test(file));
  const folders = await readdir(join(projectDir, 'frontend/src/i18n'), { withFileTypes: true });
  const codes = folders.filter((entry) => entry.isDirectory() && entry.name !== 'en').map(({ name }) => name);
  expect(chunks.map((file) => file.slice(0, 2)).sort()).toEqual(codes.sort());

  const page = await readFile(join(buildDir, 'frontend/index.html'), 'utf8');
  const main = files.filter((file) => page.includes(file));
  expect(main.length).toBeGreaterThan(0);
  for (const file of main) {
    const text = await readFile(join(assets, file), 'utf8');
    // A chunk is named there only for the loader's dynamic import, and none of its texts is inside.
    for (const chunk of chunks) expect(text).not.toMatch(new RegExp(`from\\s*"\\./${chunk}"`));
    for (const { settings } of languages) expect(text).not.toContain(`"${settings}"`);
  }
});

test('a chosen language is applied to every screen', async ({ launcher }) => {
  await createInstance(launcher, { name: 'Survival' });
  await launcher.sees('1 instance');

  let before = english;
  for (const language of languages) {
    await launcher.click({ name: before.settings, within: { role: 'navigation' } });
    await launcher.select({ role: 'combobox', name: before.language }, language.name);
    await launcher.sees({ role: 'combobox', name: language.language });
    before = language;
    expect(await launcher.evaluate(() => [document.documentElement.lang, document.documentElement.dir])).toEqual([
      language.code,
      language.dir,
    ]);
    // The disclaimer of the title bar stays English.
    await launcher.sees('Not an official Minecraft product.');
    await launcher.screenshotThemes(`settings-${language.code}`);
    expect(await cutOff(launcher)).toEqual([]);
    // Further down: the language itself, then the last panels.
    for (const [panel, name] of [
      ['select', 'language'],
      ['.panel:last-of-type', 'end'],
    ] as const) {
      await launcher.evaluate((css) => document.querySelector(css)?.scrollIntoView({ block: 'center' }), panel);
      await launcher.screenshotThemes(`settings-${language.code}-${name}`);
      expect(await cutOff(launcher)).toEqual([]);
    }

    await launcher.click({ name: language.library, within: { role: 'navigation' } });
    await launcher.sees({ name: 'Survival', within: { css: 'article' } });
    await launcher.screenshotThemes(`library-${language.code}`);
    expect(await cutOff(launcher)).toEqual([]);
    // A name runs in its own direction, so that a long one loses its end and not its start.
    const direction = await launcher.evaluate(
      () => getComputedStyle(document.querySelector('article strong')!).direction,
    );
    expect(direction).toBe('ltr');

    await launcher.click({ name: 'Survival', within: { css: 'article' } });
    await launcher.sees({ role: 'heading', name: 'Survival' });
    await launcher.screenshotThemes(`instance-${language.code}`);
    expect(await cutOff(launcher)).toEqual([]);
  }
});
