// Content of instances and finding more: the reads, the Discover filters, and the installs under way.
import { queryOptions } from '@tanstack/react-query';
import { api } from '../api/bridge';
import type { ContentKind, LoaderKind } from '../api/generated';
import { MINUTE_MS } from './queryClient';
import { createStore, useStorePart } from './store';
import { isActive, startJob, taskStore, track } from './tasks';
import { toastFailure } from './toasts';

export function contentQuery(id: string) {
  return queryOptions({ queryKey: ['content', id], queryFn: () => api.contentRows({ id }) });
}

export function updatesQuery(id: string) {
  return queryOptions({ queryKey: ['updates', id], queryFn: () => api.checkUpdates({ id }), staleTime: 5 * MINUTE_MS });
}

/** The wiki page of each mod file that has one, asked only for an instance with mods. */
export function wikiQuery(id: string, mods: number) {
  return queryOptions({
    queryKey: ['wiki', id, mods],
    queryFn: () => api.wikiLinks({ id }),
    staleTime: 10 * MINUTE_MS,
    retry: false,
    enabled: mods > 0,
  });
}

export type Sort = 'relevance' | 'downloads' | 'follows' | 'newest' | 'updated';
export type HitSourceSwitch = 'cf' | 'mr' | 'hub';

export interface DiscoverFilters {
  query: string;
  type: ContentKind | null;
  sort: Sort;
  fits: boolean;
  mc: string;
  loader: LoaderKind | '';
  sources: Record<HitSourceSwitch, boolean>;
}

/** Kept while the page lives, so that Discover opens as it was left. */
export const discoverFilters = createStore<DiscoverFilters>({
  query: '',
  type: null,
  sort: 'relevance',
  fits: true,
  mc: '',
  loader: '',
  sources: { hub: true, mr: true, cf: true },
});

/** The job that installs each project, by the project's id in the route. */
const installing = createStore<ReadonlyMap<string, number>>(new Map());

export function useInstalling(project: string): boolean {
  return useStorePart(taskStore, (jobs) => {
    const job = installing.get().get(project);
    return job !== undefined && jobs.some((each) => each.id === job && isActive(each));
  });
}

/** Starts an install job for `project`; its button shows it busy while the job runs, and a failure offers Retry. */
export function installProject(project: string, command: () => Promise<number>): void {
  const retry = () => installProject(project, command);
  toastFailure(
    command().then((job) => {
      installing.set(new Map(installing.get()).set(project, job));
      track(job, retry);
    }),
    retry,
  );
}

/** An update job, with Retry. */
export function updateContent(id: string, title: string, sha1s: string[] | null): void {
  startJob(() => api.updateContent({ id, sha1s, title }));
}
