import { describe, expect, test } from 'vitest';
import type { SaveProtocol } from '../api/generated';
import { bytesOf, frameUrl, isMakerLink, isMakerOrigin, LARGE_LIMIT, limitOf, nameFits, saveErrorOf } from './protocol';

const domain = 'korvane.invalid';
const protocol: SaveProtocol = {
  name: 'q7-save',
  version: 1,
  kinds: { world: ['.zip'], song: [], mod: ['.JAR'] },
  max_bytes: { song: 1024, world: 10 },
  trusted_origins: [],
  embed_param: '',
};

describe('the tool page', () => {
  test('hears only the maker site, over https, and one label below it at most', () => {
    const cases: [string, boolean][] = [
      ['https://korvane.invalid', true],
      ['https://tools.korvane.invalid', true],
      ['https://a.b.korvane.invalid', false],
      ['http://tools.korvane.invalid', false],
      ['https://Tools.korvane.invalid', false],
      ['https://-x.korvane.invalid', false],
      ['https://tools.korvane.invalid:8443', false],
      ['https://evilkorvane.invalid', false],
      [`https://${'a'.repeat(41)}.korvane.invalid`, false],
      ['null', false],
    ];
    for (const [origin, heard] of cases) expect(isMakerOrigin(origin, domain), origin).toBe(heard);
  });

  test('frames only pages of the maker site, telling them where they run', () => {
    expect(frameUrl('https://tools.korvane.invalid/b?x=1', domain)).toBe(
      'https://tools.korvane.invalid/b?x=1&q7launcher=1',
    );
    expect(frameUrl('https://tools.korvane.invalid/b?q7launcher=1', domain)).toBe(
      'https://tools.korvane.invalid/b?q7launcher=1',
    );
    for (const url of ['http://tools.korvane.invalid/', 'https://korvane.invalid.example/', 'not a url']) {
      expect(frameUrl(url, domain), url).toBeUndefined();
    }
    for (const [link, taken] of [
      ['https://a.cdn.korvane.invalid/f.zip', true],
      ['https://eu.kvnfiles.invalid/f.zip', true],
      ['https://kvnfiles.invalid/f.zip', false],
      ['https://example.com/f.zip', false],
    ] as const) {
      expect(isMakerLink(link, domain, 'kvnfiles.invalid'), link).toBe(taken);
    }
  });

  test('holds each kind to its limit and endings; worlds in parts may be larger', () => {
    expect(limitOf(protocol, 'song', false)).toBe(1024);
    expect(limitOf(protocol, 'world', false)).toBe(10);
    expect(limitOf(protocol, 'world', true)).toBe(LARGE_LIMIT);
    expect(limitOf(protocol, 'banner', true)).toBe(64 * 1024 * 1024);
    expect(nameFits(protocol, 'mod', 'Tiny.jar')).toBe(true);
    expect(nameFits(protocol, 'world', 'world.tar')).toBe(false);
    expect(nameFits(protocol, 'song', 'anything')).toBe(true);
  });

  test("sends of a typed array only the view's own bytes", () => {
    const buffer = new Uint8Array([1, 2, 3, 4, 5]).buffer;
    expect([...bytesOf(new Uint8Array(buffer, 1, 2))!]).toEqual([2, 3]);
    expect([...bytesOf(new DataView(buffer, 3))!]).toEqual([4, 5]);
    expect(bytesOf(buffer)!.length).toBe(5);
    expect(bytesOf('text')).toBeUndefined();
  });

  test('tells the tool the save error of a failed command, and "io" for any other failure', () => {
    expect(saveErrorOf({ save_error: 'too_large', reason: 'save_too_large' })).toBe('too_large');
    expect(saveErrorOf({ save_error: 'busy' })).toBe('io');
    expect(saveErrorOf({})).toBe('io');
  });
});
