import { SignInDialog } from './accounts/SignInDialog';
import { CatalogActionDialog } from './catalog/CatalogActionDialog';
import { DeepLinks } from './catalog/DeepLinks';
import { ManualDownloadsDialog } from './content/ManualDownloadsDialog';
import { DropOverlay } from './import/DropOverlay';
import { PerfSuggestDialog } from './play/PerfSuggestDialog';
import { PlayCheckDialog } from './play/PlayCheckDialog';
import { ProblemReportHost } from './reports/ProblemReport';
import { ReportPreviewDialog } from './reports/ReportDecision';
import { ShareReceiveDialog } from './share/ShareReceiveDialog';

/** The dialogs that any screen can open, the first run included. Each shows while its store holds a value. */
export function GlobalDialogs() {
  return (
    <>
      <PerfSuggestDialog />
      <PlayCheckDialog />
      <SignInDialog />
      <ManualDownloadsDialog />
      <CatalogActionDialog />
      <ShareReceiveDialog />
      <DeepLinks />
      <DropOverlay />
      <ReportPreviewDialog />
      <ProblemReportHost />
    </>
  );
}
