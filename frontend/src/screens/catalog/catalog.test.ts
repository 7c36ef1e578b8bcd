import { describe, expect, it } from 'vitest';
import type { InstanceView } from '../../api/generated';
import { bestCatalogFile, candidates } from './actionDialog';
import { gridColumns, serverSearch } from './catalog';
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
