import { queryOptions } from '@tanstack/react-query';
import { api } from '../../../api/bridge';
import { MINUTE_MS } from '../../../stores/queryClient';

/** How often the list and a console are read again while they are shown. */
const LIST_POLL_MS = 4000;
const CONSOLE_POLL_MS = 1000;
const PLUGINS_POLL_MS = 3000;

export const hostListQuery = queryOptions({
  queryKey: ['hostList'],
  queryFn: () => api.hostList(),
  refetchInterval: LIST_POLL_MS,
});

/** What the software's own services list changes seldom. */
const SOFTWARE_FRESH_MS = 10 * MINUTE_MS;

export const hostSoftwareQuery = queryOptions({
  queryKey: ['hostSoftware'],
  queryFn: () => api.hostSoftware(),
  staleTime: SOFTWARE_FRESH_MS,
});

export const hostVersionsQuery = (software: string) =>
  queryOptions({
    queryKey: ['hostVersions', software],
    queryFn: () => api.hostVersions({ software }),
    staleTime: SOFTWARE_FRESH_MS,
  });

export const hostStatusQuery = (id: string) =>
  queryOptions({
    queryKey: ['hostStatus', id],
    queryFn: () => api.hostStatus({ id }),
    refetchInterval: CONSOLE_POLL_MS,
  });

export const javaVendorsQuery = (major: number) =>
  queryOptions({
    queryKey: ['javaVendors', major],
    queryFn: () => api.javaVendors({ major }),
    staleTime: 60 * 60 * 1000,
    retry: false,
  });

/** Proxies take no EULA and no online mode of their own. */
export const isProxy = (software: string) => software === 'velocity' || software === 'waterfall';

export const MINECRAFT_EULA = 'https://aka.ms/MinecraftEULA';
export const MOST_MEMORY_GB = 16;

export const hostPluginsQuery = (id: string) =>
  queryOptions({
    queryKey: ['hostPlugins', id],
    queryFn: () => api.hostPlugins({ id }),
    refetchInterval: PLUGINS_POLL_MS,
  });
