// The instance that a new player's first game runs in.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from '../../api/bridge';
import { savedText } from '../../i18n';
import { createInstance, instancesQuery, mcVersionsQuery } from '../../stores/instances';
import { queryClient } from '../../stores/queryClient';
import { changeSettings } from '../../stores/settings';

const recommendedQuery = queryOptions({
  queryKey: ['recommended'],
  queryFn: () => api.recommendedVersion(),
  staleTime: Infinity,
  retry: false,
});

/** The version to offer: the newest that runs on this machine, or failing that the latest release. */
export function useFirstVersion() {
  const recommended = useQuery(recommendedQuery);
  const versions = useQuery(mcVersionsQuery);
  return {
    version: recommended.isError ? versions.data?.latestRelease : recommended.data?.version,
    recommended: recommended.data,
    offline: versions.isError,
    /** Asks both again; answers whether a version to play is known now. */
    retry: async () => {
      const [again, list] = await Promise.all([recommended.refetch(), versions.refetch()]);
      return (again.isError ? list.data?.latestRelease : again.data?.version) !== undefined;
    },
  };
}

/** Asks again, through the screen's own reads: an answer still on its way is waited for, and a new one shows. */
async function askForVersion(): Promise<string> {
  const recommended = await queryClient.fetchQuery(recommendedQuery).catch(() => undefined);
  return recommended?.version ?? (await queryClient.fetchQuery(mcVersionsQuery)).latestRelease;
}

/** Finds or makes a plain instance of the version, selects it and answers its id. */
export async function ensureFirstInstance(version: string | undefined): Promise<string> {
  const mc = version ?? (await askForVersion());
  const instances = await queryClient.fetchQuery(instancesQuery);
  const name = savedText('first.instanceName', { version: mc });
  const { id } =
    instances.find((instance) => instance.mc === mc && instance.loader.loader === 'vanilla') ??
    (await createInstance({ name, mc, loader: 'vanilla', loaderVersion: null }));
  await changeSettings({ selectedInstance: id });
  return id;
}
