import { describe, expect, it } from 'vitest';
import type { ErrorInfo } from '../../api/generated';
import { formatDate } from '../../i18n/format';
import { skinErrorText } from './skinErrors';

const refused = (context: Record<string, string>): ErrorInfo => ({ code: 'http', message: 'refused', context });
const inAWeek = Math.floor(Date.now() / 1000) + 7 * 86_400;

describe('the words for a refused skin, cape or name', () => {
  it.each([
    [{ reason: 'name_taken', status: '409' }, undefined, 'Another player already has this name.'],
    [{ reason: 'name_cooldown' }, inAWeek, `The name can change again on ${formatDate(inAWeek * 1000)}.`],
    [{ reason: 'name_cooldown' }, undefined, 'KVN ID lets a name change now and then.'],
    [{ status: '429', retryAfter: '30' }, undefined, 'Too many requests, try again in 30 seconds.'],
    [{ reason: 'rate_limited' }, undefined, 'KVN ID is busy. Try again in a moment.'],
    [{ reason: 'offline' }, undefined, "KVN ID can't be reached. Check the connection and try again."],
    [{ reason: 'badSize', width: '128', height: '128' }, undefined, expect.stringContaining('128 × 128')],
  ])('%j', (context, canRenameAt, text) => {
    expect(skinErrorText(refused(context), canRenameAt)).toEqual(text);
  });

  it('falls back to the text of any error', () => {
    expect(skinErrorText(refused({ reason: 'somethingNew' }))).toBe(skinErrorText(refused({})));
  });
});
