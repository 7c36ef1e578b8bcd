import { createStore, useStore } from './store';

export type InstanceTab = 'worlds' | 'screenshots' | 'logs' | 'settings';

export type Route =
  | { s: 'home' }
  | { s: 'library' }
  | { s: 'instance'; id: string; tab?: InstanceTab }
  | { s: 'servers' }
  | { s: 'skins' }
  | { s: 'settings' };

const route = createStore<Route>({ s: 'library' });

export const go = route.set;

export function useRoute(): Route {
  return useStore(route);
}
