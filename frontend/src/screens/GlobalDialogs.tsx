import { SignInDialog } from './accounts/SignInDialog';
import { ManualDownloadsDialog } from './content/ManualDownloadsDialog';
import { DropOverlay } from './import/DropOverlay';
import { PlayCheckDialog } from './play/PlayCheckDialog';
import { ProblemReportHost } from './reports/ProblemReport';
import { ReportPreviewDialog } from './reports/ReportDecision';

/** The dialogs that any screen can open, the first run included. Each shows while its store holds a value. */
export function GlobalDialogs() {
  return (
    <>
      <PlayCheckDialog />
      <SignInDialog />
      <ManualDownloadsDialog />
      <DropOverlay />
      <ReportPreviewDialog />
      <ProblemReportHost />
    </>
  );
}
