import { createStore, useStore } from './store';

export type Route = { s: 'settings' };

const route = createStore<Route>({ s: 'settings' });

export const go = route.set;

export function useRoute(): Route {
  return useStore(route);
}
