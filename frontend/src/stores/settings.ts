import { queryOptions, useQuery, useSuspenseQuery } from '@tanstack/react-query';
import { api, type ArgsOf } from '../api/bridge';
import type { AppInfo, Settings } from '../api/generated';
import { queryClient } from './queryClient';

type Theme = 'dark' | 'light';

export const settingsQuery = queryOptions({
  queryKey: ['settings'],
  queryFn: () => api.getSettings(),
  staleTime: Infinity,
});

/** The settings, which are read before any screen is shown. */
export function useSettings(): Settings {
  return useSuspenseQuery(settingsQuery).data;
}

/** Takes in the answer of a command that changed the settings. */
export function keepSettings(settings: Settings): void {
  queryClient.setQueryData(settingsQuery.queryKey, settings);
}

export async function changeSettings(patch: ArgsOf<'set_settings'>['patch']): Promise<void> {
  keepSettings(await api.setSettings({ patch }));
}

export function showTheme(theme: string): void {
  document.documentElement.dataset.theme = theme;
}

/** Shows the theme at once, then saves it; a change that is refused shows the saved theme again. */
export async function changeTheme(theme: Theme): Promise<void> {
  const shown = document.documentElement.dataset.theme;
  showTheme(theme);
  try {
    await changeSettings({ theme });
  } catch (error) {
    if (shown !== undefined) showTheme(shown);
    throw error;
  }
}

export function useAppInfo(): AppInfo | undefined {
  return useQuery({ queryKey: ['appinfo'], queryFn: () => api.appInfo(), staleTime: Infinity }).data;
}
