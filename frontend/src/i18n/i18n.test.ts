import { describe, expect, it, vi } from 'vitest';
import { applyLanguage, countText, loadLanguage, savedText, textOf } from '.';
import { toErrorInfo } from '../api/errors';
import type { ErrorInfo } from '../api/generated';
import { errorDetails, errorText } from './errorText';
import { formatBytes, formatCount, formatDate, formatDuration, joinFacts } from './format';
import { ENGLISH, resolveLanguage } from './languages';

it.each([
  ['de', ['fr'], 'de'],
  ['auto', ['zh-TW', 'fr'], 'zh'],
  ['auto', ['nl', 'PT_pt'], 'pt'],
  ['klingon', ['ar-EG'], 'ar'],
  ['auto', ['nl'], 'en'],
])('the setting %s on a system that prefers %j gives %s', (setting, preferred, code) => {
  expect(resolveLanguage(setting, preferred).code).toBe(code);
});

it('fills the placeholders that have a value, once', () => {
  expect(textOf('repair.body', { checked: '{fixed}$&' })).toBe('Checked {fixed}$& files and repaired {fixed}.');
  expect(countText('task.done.contentDeps', 1, { title: 'A' })).toBe('A installed, with 1 dependency');
  expect(countText('task.done.contentDeps', 0, { title: 'A' })).toBe('A installed, with 0 dependencies');
});

it('formats sizes, durations, counts and dates', () => {
  expect([1023, 1536, 1_572_864, 2 ** 30].map(formatBytes)).toEqual(['1,023 B', '2 KB', '1.5 MB', '1 GB']);
  expect([0, 59, 90, 5400].map(formatDuration)).toEqual(['1 s', '59 s', '2 min', '1.5 h']);
  expect([999, 1250, 34_000_000].map(formatCount)).toEqual(['999', '1.3K', '34M']);
  expect(['2025-03-10T12:00:00', 'never'].map(formatDate)).toEqual(['Mar 10, 2025', '']);
});

it('keeps each filled-in value and each fact of a line whole right to left, where numbers would join the words beside them', async () => {
  const facts = ['Fabric', '1.21.1', '1 سبتمبر 2024', false, '289 B'] as const;
  expect(joinFacts(...facts)).toBe('Fabric · 1.21.1 · 1 سبتمبر 2024 · 289 B');
  vi.stubGlobal('document', { documentElement: {} });
  applyLanguage(await loadLanguage(resolveLanguage('ar', [])));
  try {
    const set = (text: string) => `\u2068${text}\u2069`;
    expect(joinFacts(...facts)).toBe(['Fabric', '1.21.1', '1 سبتمبر 2024', '289 B'].map(set).join(' · '));
    expect(textOf('home.source', { src: 'feed/home', time: '1 ديسمبر 2026' })).toBe(
      `من ${set('feed/home')}، ${set('1 ديسمبر 2026')}`,
    );
    // A name that the launcher saves carries no marks meant for the screen.
    expect(savedText('first.instanceName', { version: '1.21.1' })).toBe('Minecraft 1.21.1');
  } finally {
    applyLanguage(ENGLISH);
    vi.unstubAllGlobals();
  }
});

it('writes the digits of numbers and dates as the texts around them do, where the locale would use others', () => {
  vi.stubGlobal('document', { documentElement: {} });
  // Arabic, as the desktop's formats have it: with Arabic-Indic digits by default.
  applyLanguage({ ...resolveLanguage('ar', []), locale: 'ar-EG' });
  try {
    const shown = [formatBytes(1_572_864), formatDuration(90), formatDate('2025-03-10T12:00:00')].join(' ');
    expect(shown.replace(/[\u2068\u2069]/gu, '')).toMatch(/^1[.,٫]5 MB 2 \D+ 10 \D+ 2025$/u);
  } finally {
    applyLanguage(ENGLISH);
    vi.unstubAllGlobals();
  }
});

describe('errors in words', () => {
  const error = (code: string, context: ErrorInfo['context']) => ({ code, message: 'm', context }) as ErrorInfo;

  it.each([
    [error('process', { reason: 'gameCrashed', exit_code: 'Some(1)' }), '(exit code 1)'],
    [error('unsupported', { reason: 'notkvn' }), 'Only pages of the Korvane website'],
    [error('unsupported', { reason: 'unheardOf' }), "This isn't supported."],
    [error('unheardOf', {}), 'Something went wrong.'],
  ])('%j', (given, text) => expect(errorText(given)).toContain(text));

  it('lists the context apart from the reason, and takes plain rejections', () => {
    expect(errorDetails(error('io', { path: '/a', reason: 'busy' }))).toBe('[io] m\npath: /a');
    expect(errorDetails(toErrorInfo('Command x not found'))).toBe('[other] Command x not found');
  });
});
