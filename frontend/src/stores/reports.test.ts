import { describe, expect, it, vi } from 'vitest';
import type { LastCrash, PendingReportView } from '../api/generated';
import { askedOnCard, type CrashRead, crashHelpPath, reportForBanner } from './reports';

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

describe('the report that a crash card asks about', () => {
  const listReadAt = 2000;
  const crash = { pendingReport: 'p-crash' } as LastCrash;
  const read = (data: LastCrash | null | undefined, at: number, more: Partial<CrashRead> = {}): CrashRead => ({
    data,
    isError: false,
    isFetching: false,
    dataUpdatedAt: at,
    ...more,
  });
  it.each([
    ['once read', read(crash, 1000), 'p-crash'],
    ['of an instance that never crashed', read(null, 1000), null],
    ['while first read', read(undefined, 0, { isFetching: true }), undefined],
    ['when the first read failed', read(undefined, 0, { isError: true }), null],
    // The card goes on showing what it read, and asks about it.
    ['when a re-read failed', read(crash, 1000, { isError: true }), 'p-crash'],
    ['while re-read after the pending list was read', read(null, 1000, { isFetching: true }), undefined],
    ['while re-read, when read after the pending list', read(crash, 3000, { isFetching: true }), 'p-crash'],
  ])('%s', (_, shown, asked) => {
    expect(askedOnCard(shown, listReadAt)).toBe(asked);
  });
});
