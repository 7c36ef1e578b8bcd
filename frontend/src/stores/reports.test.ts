import { describe, expect, it, vi } from 'vitest';
import type { PendingReportView } from '../api/generated';
import { crashHelpPath, reportForBanner } from './reports';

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

describe('the report that the banner asks about', () => {
  const report = (id: string, instance: string | null = null): PendingReportView => ({
    id,
    kind: 'install_fail',
    instance,
    instanceName: instance,
    created: 0,
    rule: null,
  });
  const crashes = new Map([
    ['asks', 'p-crash'],
    ['asked-before', null],
    ['never-crashed', null],
  ]);
  it.each([
    ['of the launcher', [report('p-app')], [], 'p-app'],
    ['of an instance that never crashed', [report('p-install', 'never-crashed')], [], 'p-install'],
    ['of an instance whose crash card asks about another', [report('p-install', 'asks')], [], 'p-install'],
    ['that a crash card asks about', [report('p-crash', 'asks'), report('p-app')], [], 'p-app'],
    ['closed by the player', [report('p-app'), report('p-install', 'never-crashed')], ['p-app'], 'p-install'],
    ['while the crash of its instance is still read', [report('p-late', 'unread'), report('p-app')], [], undefined],
  ])('%s', (_, pending, closed, shown) => {
    expect(reportForBanner(pending, crashes, closed)?.id).toBe(shown);
  });
});
