import { type QueryKey, QueryObserver, type QueryObserverOptions } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CommandError } from '../../api/errors';
import { fakeBackEnd, refusal } from '../../../../tests/support/fakeBackEnd';
import type { InstanceView } from '../../api/generated';
import { MINUTE_MS, queryClient } from '../../stores/queryClient';
import { toasts } from '../../stores/toasts';
import { bestCatalogFile, candidates, catalogActionDialog, openCatalogEntry } from './actionDialog';
import {
  catalogPlanQuery,
  catalogTextureQuery,
  gridColumns,
  installCatalogEntry,
  noFitDialog,
  serverSearch,
} from './catalog';
import { newsAge } from './HomeCatalog';

describe('newsAge', () => {
  const now = Date.parse('2026-12-20T12:00:00Z');
  it.each([
    ['2026-12-20T11:00:00Z', 'Just now'],
    ['2026-12-17T12:00:00Z', '3 days ago'],
    ['2026-12-06T12:00:01Z', '13 days ago'],
    ['2026-12-01T12:00:00Z', 'Dec 1, 2026'],
    ['2026-12-24T12:00:00Z', 'Dec 24, 2026'],
    ['not a date', ''],
  ])('%s is %s', (updated, age) => {
    expect(newsAge(updated, now)).toBe(age);
  });
});

describe('bestCatalogFile', () => {
  const releases = ['1.21.1', '1.21', '1.20.1'];
  const file = (name: string, mc: string[], loaders: string[], install = true) => ({
    md5: name,
    name,
    mc,
    loaders,
    install,
  });

  it('takes the newest release, then Fabric before NeoForge, Forge and Quilt', () => {
    const files = [
      file('old', ['1.20.1'], ['fabric']),
      file('quilt', ['1.21.1'], ['quilt']),
      file('forge', ['1.21.1', '1.21'], ['forge', 'neoforge']),
      file('locked', ['1.21.1'], ['fabric'], false),
    ];
    expect(bestCatalogFile(files, releases)).toEqual({ mc: '1.21.1', loader: 'neoforge', md5: 'forge', name: 'forge' });
  });

  it('finds none for snapshots or loaders that a new instance does not take', () => {
    const files = [file('snap', ['24w10a'], ['fabric']), file('babric', ['1.21.1'], ['babric'])];
    expect(bestCatalogFile(files, releases)).toBeUndefined();
  });
});

describe('the instances offered for a server', () => {
  const instances = ['1.21.1', '1.20.1', '1.20', '1.8.9'].map((mc) => ({ id: mc, mc }) as InstanceView);
  const server = (data: object, mc: string[] = []) => ({ action: 'server.join', kind: 'server', data, mc });

  it.each([
    [server({ mc: ['1.20', '1.8.9'] }, ['1.21.1']), ['1.20.1', '1.20', '1.8.9', '1.21.1']],
    [server({ mc: '1.21.1' }, ['1.20']), ['1.20.1', '1.20', '1.21.1', '1.8.9']],
    [server({}, ['1.21']), ['1.21.1', '1.20.1', '1.20', '1.8.9']],
  ])('%j puts the instances that it lets in first', (item, order) => {
    expect(candidates(item, instances).map(({ id }) => id)).toEqual(order);
  });
});

describe('gridColumns', () => {
  it.each([
    [0, 2],
    [259, 2],
    [387, 2],
    [388, 3],
    [900, 7],
  ])('%s px hold %s columns', (width, columns) => {
    expect(gridColumns(width)).toBe(columns);
  });
});

describe('serverSearch', () => {
  it.each([
    ['', null, ''],
    ['blocky', null, 'blocky'],
    ['', 'smp', 'smp'],
    ['blocky town', 'pvp', 'blocky town pvp'],
  ])('"%s" with %s asks for "%s"', (text, tag, query) => {
    expect(serverSearch(text, tag)).toBe(query);
  });
});

describe('the reads of the action dialog and the skins', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    queryClient.clear();
  });
  afterEach(() => vi.useRealTimers());

  /** Shows the read as a screen would, until it has settled; the screen then goes. */
  async function show<Data, Key extends QueryKey>(options: QueryObserverOptions<Data, CommandError, Data, Data, Key>) {
    const observer = new QueryObserver(queryClient, options);
    const leave = observer.subscribe(() => undefined);
    await vi.runAllTimersAsync();
    leave();
    return observer.getCurrentResult();
  }

  it('try a failed plan once more by themselves', async () => {
    const back = fakeBackEnd();
    const pick = { md5: 'a1', name: 'lanterns-1.0.0.jar', trust: 'verified' };
    back.answer('hub_plan', refusal('hubUnreachable'), pick);
    expect((await show(catalogPlanQuery('www:lanterns', 'pack'))).data).toEqual(pick);
    expect(back.count('hub_plan')).toBe(2);
  });

  it('try a failed texture once more, and keep it from then on', async () => {
    const back = fakeBackEnd();
    const url = 'https://cdn.korvane.invalid/skins/stripes.png';
    back.answer('hub_texture', refusal('hubUnreachable'), 'data:image/png;base64,AA');
    expect((await show(catalogTextureQuery(url))).data).toBe('data:image/png;base64,AA');
    vi.advanceTimersByTime(4 * MINUTE_MS);
    await show(catalogTextureQuery(url));
    expect(back.count('hub_texture')).toBe(2);
  });
});

describe('installing a catalog entry from its row', () => {
  const entry = { id: 'www:lanterns', title: 'Lanterns', sourceUrl: null };
  const pack = { id: 'pack', name: 'Pack' } as InstanceView;

  beforeEach(() => {
    vi.useFakeTimers();
    queryClient.clear();
    toasts.set([]);
    noFitDialog.set(null);
  });
  afterEach(() => vi.useRealTimers());

  it('says so with Retry when its plan cannot be read, and installs on Retry', async () => {
    const back = fakeBackEnd();
    const down = refusal('hubUnreachable');
    back.answer('hub_plan', down, down, { md5: 'a1', name: 'lanterns-1.0.0.jar', trust: 'verified' });
    back.answer('install_hub', 7);
    installCatalogEntry(entry, pack);
    await vi.runAllTimersAsync();
    expect(toasts.get()).toMatchObject([{ kind: 'bad', error: { message: 'hubUnreachable' } }]);
    expect(back.count('install_hub')).toBe(0);

    toasts.get()[0]?.retry?.();
    await vi.runAllTimersAsync();
    expect(back.count('install_hub')).toBe(1);
    expect(back.sent.at(-1)?.args).toEqual({
      instance: 'pack',
      id: entry.id,
      md5: 'a1',
      title: 'Lanterns',
      withIris: false,
    });
  });

  it('asks first for a shader pack, and says so with Retry when its entry cannot be read', async () => {
    const back = fakeBackEnd();
    const card = { id: entry.id, title: 'Lanterns', action: 'content.install' };
    back.answer('hub_item', refusal('hubUnreachable'), card);
    catalogActionDialog.set(null);
    openCatalogEntry(entry.id);
    await vi.runAllTimersAsync();
    expect(catalogActionDialog.get()).toBeNull();

    toasts.get()[0]?.retry?.();
    await vi.runAllTimersAsync();
    expect(catalogActionDialog.get()).toMatchObject({ item: card, viaLink: false });
  });

  it('tells why when no file fits', async () => {
    fakeBackEnd().answer('hub_plan', null);
    installCatalogEntry(entry, pack);
    await vi.runAllTimersAsync();
    expect(noFitDialog.get()).toEqual({ entry, instance: pack });
  });
});
