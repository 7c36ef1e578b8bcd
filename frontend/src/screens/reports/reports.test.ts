import { describe, expect, test } from 'vitest';
import { failureText, isNewer } from './reportTexts';

describe('problem reports', () => {
  test.each([
    [{ reason: 'report_rate_limited' }, 'Too many reports were sent. Try again in 60 min.'],
    [{ reason: 'report_rate_limited', retryAfter: '30' }, 'Too many reports were sent. Try again in 1 min.'],
    [{ reason: 'report_bad_value', field: 'email' }, "This e-mail address doesn't look right."],
    [{ reason: 'report_http_503' }, "The report wasn't accepted (http_503)."],
    [{}, "The report wasn't accepted (refused)."],
  ])('a refusal %o reads %s', (context, text) => {
    expect(failureText({ code: 'http', message: 'refused', context })).toBe(text);
  });

  test.each([
    ['0.3.0', '0.3.0-beta.1', true],
    ['0.3.0-beta.1', '0.3.0', false],
    ['v0.2.12', '0.2.11', true],
    ['0.3.0-rc.2', '0.3.0-rc.1', true],
    ['0.2.11', '0.2.11', false],
    ['1a.0.0', '0.9.0', false],
    ['0.10', '0.9.9', true],
  ])('%s is newer than %s: %s', (a, b, newer) => {
    expect(isNewer(a, b)).toBe(newer);
  });
});
