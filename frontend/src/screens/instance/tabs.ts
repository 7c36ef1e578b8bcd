import type { ComponentType } from 'react';
import type { InstanceView } from '../../api/generated';
import type { InstanceTab } from '../../stores/route';
import { ContentTab } from './content/ContentTab';
import { GuidesTab } from './guides/GuidesTab';
import { LogsTab } from './logs/LogsTab';
import { ScreenshotsTab } from './ScreenshotsTab';
import { SettingsTab } from './settings/SettingsTab';
import { WorldsTab } from './worlds/WorldsTab';

interface Tab {
  /** Its label is "inst.tab.<id>". */
  id: InstanceTab;
  View: ComponentType<{ instance: InstanceView }>;
}

/** In the order shown. The screen opens on the first. */
export const INSTANCE_TABS: [Tab, ...Tab[]] = [
  { id: 'content', View: ContentTab },
  { id: 'guides', View: GuidesTab },
  { id: 'worlds', View: WorldsTab },
  { id: 'screenshots', View: ScreenshotsTab },
  { id: 'logs', View: LogsTab },
  { id: 'settings', View: SettingsTab },
];
