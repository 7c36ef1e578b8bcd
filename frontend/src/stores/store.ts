import { useSyncExternalStore } from 'react';

/** A value that lives as long as the page. Replace it to change it: components compare by identity. */
interface Store<T> {
  get: () => T;
  set: (value: T) => void;
  subscribe: (onChange: () => void) => () => void;
}

export function createStore<T>(value: T): Store<T> {
  const subscribers = new Set<() => void>();
  return {
    get: () => value,
    set(next) {
      value = next;
      subscribers.forEach((onChange) => onChange());
    },
    subscribe(onChange) {
      subscribers.add(onChange);
      return () => subscribers.delete(onChange);
    },
  };
}

export function useStore<T>(store: Store<T>): T {
  return useSyncExternalStore(store.subscribe, store.get);
}

/** Renders again only when the picked part changes, so `pick` must not build a new object. */
export function useStorePart<T, Part>(store: Store<T>, pick: (value: T) => Part): Part {
  return useSyncExternalStore(store.subscribe, () => pick(store.get()));
}
