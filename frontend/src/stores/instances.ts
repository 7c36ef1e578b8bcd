import { queryOptions, useQuery } from '@tanstack/react-query';
import { api, type ArgsOf } from '../api/bridge';
import { ignoreFailure } from '../api/errors';
import type { InstanceView } from '../api/generated';
import { textOf } from '../i18n';
import { invalidate, MINUTE_MS, SECOND_MS } from './queryClient';
import { changeSettings, useSettings } from './settings';

export const LONGEST_INSTANCE_NAME = 64;

export const instancesQuery = queryOptions({
  queryKey: ['instances'],
  queryFn: () => api.listInstances(),
  staleTime: 30 * SECOND_MS,
});

export function instanceQuery(id: string) {
  return queryOptions({ queryKey: ['instance', id], queryFn: () => api.getInstance({ id }) });
}

export const mcVersionsQuery = queryOptions({
  queryKey: ['mcversions'],
  queryFn: () => api.mcVersions(),
  staleTime: 10 * MINUTE_MS,
  // The back end already tries each host again with growing waits; a second round here only doubles the wait for
  // a player who is offline.
  retry: false,
});

/** The instance that the play bar starts and that content is installed into. */
export function useSelectedInstance(): InstanceView | undefined {
  const { selectedInstance } = useSettings();
  const instances = useQuery(instancesQuery).data;
  return instances?.find(({ id }) => id === selectedInstance) ?? instances?.[0];
}

export function selectInstance(id: string): void {
  ignoreFailure(changeSettings({ selectedInstance: id }));
}

/** Makes an instance, which the back end also selects. */
export async function createInstance(req: ArgsOf<'create_instance'>['req']): Promise<InstanceView> {
  const instance = await api.createInstance({ req });
  await invalidate(['instances'], ['settings']);
  return instance;
}

export async function duplicateInstance(id: string): Promise<InstanceView> {
  const copy = await api.duplicateInstance({ id });
  await invalidate(['instances']);
  return copy;
}

export function loaderName(loader: InstanceView['loader']['loader']): string {
  return textOf(`loader.${loader}`);
}

/** "Fabric 1.21.1": the loader and the game version. */
export function instanceTag({ loader, mc }: InstanceView): string {
  return `${loaderName(loader.loader)} ${mc}`;
}

/** "Fabric 0.16.9": the loader and its own version, if it has one. */
export function loaderWithVersion({ loader }: Pick<InstanceView, 'loader'>): string {
  return [loaderName(loader.loader), loader.version].filter(Boolean).join(' ');
}
