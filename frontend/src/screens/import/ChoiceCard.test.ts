import { expect, test } from 'vitest';
import type { ImportChoice, ModRow } from '../../api/generated';
import { sharesMods, summaryOf } from './ChoiceCard';

const mod = (verdict: ModRow['verdict']) =>
  ({ file: `mods/${verdict}.jar`, verdict, reason: null }) as unknown as ModRow;

function choice(loader: string, sharedMods: boolean): ImportChoice {
  return {
    loader: { loader, version: null },
    sharedMods,
    mods: [mod('fits'), mod('notFit'), mod('notFit'), mod('unknown')],
    worlds: ['New World'],
    resourcepacks: 0,
    shaderpacks: 2,
  } as unknown as ImportChoice;
}

test.each([
  [
    'a version of a shared folder',
    [choice('fabric', true), choice('forge', true)],
    '1 world · 1 mod · 2 shader packs · 2 left out (for another version or loader)',
  ],
  [
    'a vanilla version of a shared folder',
    [choice('vanilla', true), choice('forge', true)],
    '1 world · 1 mod · 2 shader packs',
  ],
  [
    'the one version that has the folder',
    [choice('fabric', true), choice('forge', false)],
    '1 world · 1 mod · 2 shader packs',
  ],
  ['a version with a folder of its own', [choice('fabric', false)], '1 world · 1 mod · 2 shader packs'],
])('%s names the mods that it leaves out only where others share them', (_, choices, summary) => {
  expect(summaryOf(choices[0]!, sharesMods(choices))).toBe(summary);
});
