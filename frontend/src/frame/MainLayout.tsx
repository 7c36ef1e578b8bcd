import { useQuery } from '@tanstack/react-query';
import type { CSSProperties } from 'react';
import { Screen } from '../screens';
import { MainLayoutDialogs } from '../screens/MainLayoutDialogs';
import { AppReportBanner } from '../screens/reports/ReportDecision';
import { PlayBar } from '../screens/play/PlayBar';
import { useRoute } from '../stores/route';
import { useSettings } from '../stores/settings';
import { wallpaperQuery } from '../stores/wallpapers';
import { Rail } from './Rail';
import { UpdateBanner } from './UpdateBanner';

/** The wallpaper that the settings ask for, behind Home only. */
function useWallpaper(home: boolean) {
  const { bgMode, bgId } = useSettings();
  const wallpaper = useQuery(wallpaperQuery(bgMode, bgId)).data;
  if (!home || bgMode === 'off' || !wallpaper) return {};
  const url = wallpaper.url.replace(/["\\()]/g, '');
  return {
    className: 'has-bg',
    style: { '--bg-img': `url("${url}")` } as CSSProperties,
    'data-bg': wallpaper.id,
  };
}

export function MainLayout() {
  const route = useRoute();
  const wallpaper = useWallpaper(route.s === 'home');
  return (
    <div className="main-layout">
      <Rail />
      <main {...wallpaper}>
        <AppReportBanner />
        <Screen route={route} />
        <UpdateBanner />
      </main>
      <PlayBar />
      <MainLayoutDialogs />
    </div>
  );
}
