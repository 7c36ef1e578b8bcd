import { SignInDialog } from './accounts/SignInDialog';
import { PerfSuggestDialog } from './play/PerfSuggestDialog';
import { PlayCheckDialog } from './play/PlayCheckDialog';
import { ProblemReportHost } from './reports/ProblemReport';
import { ReportPreviewDialog } from './reports/ReportDecision';

/**
 * The dialogs that any screen can open, the first run included. Each shows while its store holds a value, and
 * outlives the change from the first run to the main layout: the first game's offer of a level spans it.
 */
export function GlobalDialogs() {
  return (
    <>
      <PerfSuggestDialog />
      <PlayCheckDialog />
      <SignInDialog />
      <ReportPreviewDialog />
      <ProblemReportHost />
    </>
  );
}
