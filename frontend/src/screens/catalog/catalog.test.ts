import { describe, expect, it } from 'vitest';
import { newsAge } from './HomeCatalog';

describe('newsAge', () => {
  const now = Date.parse('2026-12-20T12:00:00Z');
  it.each([
    ['2026-12-20T11:00:00Z', 'Just now'],
    ['2026-12-17T12:00:00Z', '3 days ago'],
    ['2026-12-06T12:00:01Z', '13 days ago'],
    ['2026-12-01T12:00:00Z', 'Dec 1, 2026'],
    ['2026-12-24T12:00:00Z', 'Dec 24, 2026'],
    ['not a date', ''],
  ])('%s is %s', (updated, age) => {
    expect(newsAge(updated, now)).toBe(age);
  });
});
