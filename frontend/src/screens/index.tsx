// The screens of the main window. A new one is a case of `Route`, a case here and, if it has one, a rail entry.
import { Settings } from 'lucide-react';
import type { Route } from '../stores/route';
import { SettingsScreen } from './settings/SettingsScreen';

/** From top to bottom; the last entry stands at the foot. Each is labelled "nav.<s>". */
export const RAIL = [{ s: 'settings', icon: Settings }] as const;

/** The rail entry that is marked while the route is shown. */
export function railEntryOf(route: Route): Route['s'] {
  return route.s;
}

export function Screen({ route }: { route: Route }) {
  switch (route.s) {
    case 'settings':
      return <SettingsScreen />;
  }
}
