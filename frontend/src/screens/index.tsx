// The screens of the main window. A new one is a case of `Route`, a case here and, if it has one, a rail entry.
import { Compass, House, LibraryBig, Server, Settings, Shirt, Wrench } from 'lucide-react';
import type { Route } from '../stores/route';
import { DiscoverScreen } from './discover/DiscoverScreen';
import { HomeScreen } from './home/HomeScreen';
import { InstanceScreen } from './instance/InstanceScreen';
import { LibraryScreen } from './library/LibraryScreen';
import { ProjectScreen } from './project/ProjectScreen';
import { ServersScreen } from './servers/ServersScreen';
import { SettingsScreen } from './settings/SettingsScreen';
import { SkinsScreen } from './skins/SkinsScreen';
import { ToolsScreen } from './tools/ToolsScreen';

/** From top to bottom; the last entry stands at the foot. Each is labelled "nav.<s>". */
export const RAIL = [
  { s: 'home', icon: House },
  { s: 'library', icon: LibraryBig },
  { s: 'discover', icon: Compass },
  { s: 'skins', icon: Shirt },
  { s: 'servers', icon: Server },
  { s: 'tools', icon: Wrench },
  { s: 'settings', icon: Settings },
] as const;

/** The rail entry that is marked while the route is shown. */
export function railEntryOf(route: Route): Route['s'] {
  if (route.s === 'instance') return 'library';
  if (route.s === 'project') return 'discover';
  return route.s;
}

export function Screen({ route }: { route: Route }) {
  switch (route.s) {
    case 'home':
      return <HomeScreen />;
    case 'library':
      return <LibraryScreen />;
    case 'instance':
      return <InstanceScreen key={route.id} id={route.id} tab={route.tab} />;
    case 'discover':
      return <DiscoverScreen />;
    case 'project':
      return <ProjectScreen key={route.id} id={route.id} back={route.back} />;
    case 'servers':
      return <ServersScreen />;
    case 'skins':
      return <SkinsScreen />;
    case 'tools':
      return <ToolsScreen />;
    case 'settings':
      return <SettingsScreen />;
  }
}
