import { Screen } from '../screens';
import { AppReportBanner } from '../screens/reports/ReportDecision';
import { PlayBar } from '../screens/play/PlayBar';
import { useRoute } from '../stores/route';
import { Rail } from './Rail';
import { UpdateBanner } from './UpdateBanner';

export function MainLayout() {
  const route = useRoute();
  return (
    <div className="main-layout">
      <Rail />
      <main>
        <AppReportBanner />
        <Screen route={route} />
        <UpdateBanner />
      </main>
      <PlayBar />
    </div>
  );
}
