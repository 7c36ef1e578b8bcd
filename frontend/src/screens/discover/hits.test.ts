import { describe, expect, it } from 'vitest';
import type { InstanceView, SearchHit } from '../../api/generated';
import { discoverFilters } from '../../stores/content';
import { searchRequest } from './DiscoverScreen';
import { loaderTags, versionRange } from './HitRow';
import { fitsInstance, mergeSearchHits } from './hits';

function instance(loader: InstanceView['loader']['loader'], mc = '1.20.1'): InstanceView {
  return { id: 'pack', name: 'Pack', mc, loader: { loader, version: null }, content: [] } as unknown as InstanceView;
}

function hit(source: SearchHit['source'], id: string, keys: string[]): SearchHit {
  return {
    id,
    source,
    keys,
    also: [],
    alsokvn: null,
    alt: { cf: null, mr: source === 'modrinth' ? id : null, hub: source === 'hubkvn' ? id : null },
    sourceUrl: `https://example.org/${id}`,
  } as unknown as SearchHit;
}

describe('search hits', () => {
  it('merge a project of several sources into its first row, across pages', () => {
    const merged = mergeSearchHits([
      [hit('modrinth', 'mr-a', ['slug:a']), hit('curseforge', '7', ['slug:b'])],
      [hit('hubkvn', 'www:a', ['slug:a']), hit('curseforge', '7', ['slug:c']), hit('hubkvn', 'www:d', ['slug:d'])],
    ]);
    expect(merged.map(({ id }) => id)).toEqual(['mr-a', '7', 'www:d']);
    expect(merged[0]).toMatchObject({ alsokvn: { id: 'www:a' }, also: ['hubkvn'], alt: { mr: 'mr-a', hub: 'www:a' } });
  });

  it.each([
    ['mod', ['fabric'], ['1.20.1'], instance('quilt'), true],
    ['mod', ['forge'], [], instance('quilt'), false],
    ['mod', ['utility'], [], instance('fabric'), true],
    ['mod', ['paper', 'bukkit'], [], instance('fabric'), false],
    ['mod', ['datapack', 'fabric'], [], instance('fabric'), true],
    ['mod', [], [], instance('vanilla'), false],
    ['resourcePack', [], ['1.19'], instance('vanilla'), false],
    ['shader', [], [], instance('vanilla'), true],
    ['modpack', ['forge'], ['1.12'], instance('fabric'), true],
    ['mod', [], [], undefined, false],
  ] as const)('a %s tagged %j for %j fits %#: %s', (type, tags, versions, target, fits) => {
    expect(fitsInstance(type, tags, versions, target)).toBe(fits);
  });

  it('are asked for the instance while fits is on, and for no source not at all', () => {
    const filters = discoverFilters.get();
    const fabric = instance('fabric');
    expect(searchRequest({ ...filters, type: 'mod' }, fabric)).toMatchObject({ mc: '1.20.1', loader: 'fabric' });
    expect(searchRequest({ ...filters, type: 'resourcePack' }, fabric)).toMatchObject({ mc: '1.20.1', loader: null });
    expect(searchRequest({ ...filters, type: 'modpack', mc: '1.19.2' }, fabric)).toMatchObject({ mc: '1.19.2' });
    expect(searchRequest({ ...filters, sources: { cf: false, mr: false, hub: false } }, fabric)).toBeNull();
    expect(searchRequest(filters, fabric)?.sources).toEqual(['curseforge', 'modrinth', 'hubkvn']);
  });
});

describe("a project's facts", () => {
  it.each([
    [['1.19.2', '1.20.1', '23w13a'], '1.19–1.20'],
    [['1.21.1', '1.20', '1.8.9'], '1.8–1.21'],
    [['1.20.1', '1.20.4', '1.20-pre1'], '1.20'],
    [['24w10a', 'b1.7.3'], undefined],
    [[], undefined],
  ])('the game versions %j read %s', (versions, range) => {
    expect(versionRange(versions)).toBe(range);
  });

  it('name the loaders, shader loaders and platforms among the tags, each once', () => {
    expect(loaderTags(['Fabric', 'utility', 'quilt', 'fabric', 'neoforge'])).toEqual(['Fabric', 'Quilt', 'NeoForge']);
    expect(loaderTags(['iris', 'optifine', 'canvas', 'realistic'])).toEqual(['Iris', 'OptiFine', 'Canvas']);
    expect(loaderTags(['minecraft', 'vanilla', 'datapack'])).toEqual(['Vanilla', 'Data pack']);
    expect(loaderTags(['paper', 'spigot', 'bukkit', 'velocity', 'library'])).toEqual([
      'paper',
      'spigot',
      'bukkit',
      'velocity',
    ]);
  });
});
