import { describe, expect, it, vi } from 'vitest';
import { crashHelpPath } from './reports';

// The module listens for report events as it loads.
vi.hoisted(() => vi.stubGlobal('window', new EventTarget()));

describe('the help article of a crash', () => {
  it.each([
    ['fabric.missing_dep', '/help/crash-fabric-missing-dep/'],
    ['jvm.heap_oom', '/help/crash-jvm-heap-oom/'],
    ['gpu9', '/help/crash-gpu9/'],
    ['Fabric.missing', '/help/the-game-crashed/'],
    ['mods/../secret', '/help/the-game-crashed/'],
    ['lamps-burst', '/help/the-game-crashed/'],
    ['', '/help/the-game-crashed/'],
    [undefined, '/help/the-game-crashed/'],
  ])('of the rule %j is %s', (rule, page) => {
    expect(crashHelpPath(rule)).toBe(page);
  });
});
