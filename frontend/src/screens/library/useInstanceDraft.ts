import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { api, type ResultOf } from '../../api/bridge';
import type { LoaderKind } from '../../api/generated';
import { loaderName, mcVersionsQuery } from '../../stores/instances';
import { MINUTE_MS } from '../../stores/queryClient';

const BABRIC_VERSION = 'b1.7.3';

export type Build = ResultOf<'loader_versions'>[number];

export function defaultBuild(builds: readonly Build[] = []): string | undefined {
  return (builds.find(({ recommended }) => recommended) ?? builds.find(({ stable }) => stable) ?? builds[0])?.version;
}

/** The choices of the new-instance dialog, each with the default that follows from the others. */
export function useInstanceDraft() {
  const [choice, setChoice] = useState<{ loader: LoaderKind; mc?: string; build?: string }>({ loader: 'vanilla' });
  const [typedName, setName] = useState<string>();
  const { loader } = choice;
  const modded = loader !== 'vanilla';

  const versions = useQuery(mcVersionsQuery);
  const mc = choice.mc ?? versions.data?.latestRelease ?? '';
  const builds = useQuery({
    queryKey: ['loaderversions', loader, mc],
    queryFn: () => api.loaderVersions({ loader, mc }),
    enabled: modded && mc !== '',
    staleTime: 10 * MINUTE_MS,
  });

  const name = typedName ?? `${modded ? loaderName(loader) : 'Minecraft'} ${mc}`.trim();
  const loaderVersion = modded ? (choice.build ?? defaultBuild(builds.data) ?? null) : null;
  const complete = mc !== '' && name.trim() !== '' && (!modded || loaderVersion !== null);

  return {
    loader,
    mc,
    build: choice.build,
    name,
    versions,
    builds,
    /** What to create, once nothing is missing. */
    request: complete ? { name: name.trim(), mc, loader, loaderVersion } : undefined,
    setName,
    setLoader: (next: LoaderKind) => setChoice({ loader: next, mc: next === 'babric' ? BABRIC_VERSION : choice.mc }),
    setMc: (next: string) => setChoice({ loader, mc: next }),
    setBuild: (next: string) => setChoice({ ...choice, build: next || undefined }),
  };
}

export type InstanceDraft = ReturnType<typeof useInstanceDraft>;
