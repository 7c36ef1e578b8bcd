import { describe, expect, it, vi } from 'vitest';
import { CommandError } from '../../api/errors';
import type { HubPick, InstanceView } from '../../api/generated';
import { installPlan, type NewInstanceFile } from './actionPlan';

const pack = { id: 'pack', name: 'Pack', mc: '1.21.1', loader: { loader: 'fabric', version: null } } as InstanceView;
const best = { mc: '1.21.1', loader: 'fabric', md5: 'a1', name: 'lanterns-1.0.0.jar' } as const;
const down = new CommandError({ code: 'network', message: 'down', context: {} });
const NEW = 'Fabric 1.21.1 (new)';

function read(data: HubPick | null | undefined, error: CommandError | null = null) {
  return { data, error, isPending: data === undefined && error === null, refetch: vi.fn() };
}
const unread = read(undefined);

describe('installing content', () => {
  it.each<[string, NewInstanceFile, object]>([
    ['while its files are read', { reading: true }, { loading: true }],
    ['with a file for a new instance', { best }, { text: `lanterns-1.0.0.jar will be installed into ${NEW}.` }],
    ['when its files cannot be read', { failure: { error: down, retry: vi.fn() } }, { failure: { error: down } }],
    [
      'with no file for a new instance',
      {},
      { blocked: 'This mod needs an instance with a mod loader. Make one first.', loading: false },
    ],
  ])('with no mod instance, a mod waits, or says what it does, %s', (_, newFile, plan) => {
    expect(installPlan('mod', undefined, newFile, unread, NEW)).toMatchObject(plan);
  });

  it('with no instance at all, a resource pack asks for one', () => {
    expect(installPlan('resourcePack', undefined, {}, unread, NEW)).toMatchObject({
      blocked: 'Select or create an instance to install into',
    });
  });

  it.each([
    ['waits for the plan', unread, { loading: true }],
    ['shows a failed plan', read(undefined, down), { failure: { error: down } }],
    ['says that no file fits', read(null), { blocked: 'No file of this entry fits Pack (Fabric 1.21.1).' }],
    [
      'names the file and how far it was checked',
      read({ md5: 'a1', name: 'lanterns-1.0.0.jar', trust: 'notVerified' }),
      {
        text: 'lanterns-1.0.0.jar will be installed into Pack.',
        notes: [
          "The catalog hasn't checked this file for your game version.",
          'Mods that it needs are installed with it.',
        ],
      },
    ],
  ])('into an instance, it %s', (_, planned, plan) => {
    expect(installPlan('mod', pack, {}, planned, NEW)).toMatchObject(plan);
  });
});
