import { expect, test } from 'vitest';
import type { ToolView } from '../../api/generated';
import { groupTools, matchesSearch, shownCategory } from './tools';

const tool = (title: string, category: string) => ({ id: title, title, category, summary: '' }) as ToolView;

test('tools fall into groups by category, the model editor last and the uncategorised under Tools', () => {
  const groups = groupTools([
    tool('Rig', 'Blockbench: Models'),
    tool('Banner', ''),
    tool('Song', 'Music'),
    tool('Skin', 'Blockbench'),
    tool('Maps', 'Art'),
  ]);
  expect(groups.map(({ name, tools }) => [name, tools.length])).toEqual([
    ['Art', 1],
    ['Music', 1],
    ['Tools', 1],
    ['Blockbench', 2],
  ]);
  expect(shownCategory('Blockbench: Models')).toBe('Models');
  expect(matchesSearch(tool('Banner', 'Art'), '  ART ')).toBe(true);
});
