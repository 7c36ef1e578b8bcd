import { describe, expect, it } from 'vitest';
import { frontViewParts } from './frontView';

describe('frontViewParts', () => {
  it('mirrors the right limbs of an old skin and has no outer layer', () => {
    const parts = frontViewParts('skin', false, true);
    expect(parts).toHaveLength(7);
    expect(parts).toContainEqual([44, 20, 4, 12, 12, 8, true]);
    expect(parts).toContainEqual([4, 20, 4, 12, 8, 20, true]);
  });

  it('draws slim arms three pixels wide, the right one from x 1', () => {
    const parts = frontViewParts('skin', true, false);
    expect(parts).toContainEqual([44, 20, 3, 12, 1, 8]);
    expect(parts).toContainEqual([36, 52, 3, 12, 12, 8]);
    expect(parts).toHaveLength(12);
  });
});
