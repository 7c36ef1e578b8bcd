import { createStore, useStore } from './store';

export type InstanceTab = 'content' | 'guides' | 'worlds' | 'screenshots' | 'logs' | 'settings';

export type Route =
  | { s: 'home' }
  | { s: 'library' }
  | { s: 'discover' }
  /** `id` is a Modrinth project, "cf:" and a CurseForge project's number, or a catalog entry's id. */
  | { s: 'project'; id: string; back?: Route }
  | { s: 'instance'; id: string; tab?: InstanceTab }
  | { s: 'servers' }
  | { s: 'skins' }
  | { s: 'tools' }
  | { s: 'settings' };

const route = createStore<Route>({ s: 'library' });

export const go = route.set;

export function useRoute(): Route {
  return useStore(route);
}
