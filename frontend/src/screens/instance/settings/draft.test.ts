import { expect, it } from 'vitest';
import { type Draft, patchOf } from './draft';

it.each<[Partial<Draft>, object]>([
  [{ name: 'Pack' }, { name: 'Pack' }],
  [{ memoryGb: 2.5 }, { memoryMb: 2560 }],
  [{ memoryGb: null }, { memoryMb: 0 }],
  [{ window: null }, { window: [0, 0] }],
  [{ window: { width: '100', height: '' } }, { window: [320, 480] }],
])('the edits %j are sent as %j', (edits, patch) => {
  expect(patchOf(edits)).toEqual(patch);
});
