import { CatalogActionDialog } from './catalog/CatalogActionDialog';
import { DeepLinks } from './catalog/DeepLinks';
import { NoFitDialog } from './catalog/NoFitDialog';
import { ManualDownloadsDialog } from './content/ManualDownloadsDialog';
import { DropOverlay } from './import/DropOverlay';
import { ShareReceiveDialog } from './share/ShareReceiveDialog';

/**
 * What only the main layout takes: links, dropped files and what the catalog and shares ask. A link handed over
 * during the first run waits in the back end until the player has a name.
 */
export function MainLayoutDialogs() {
  return (
    <>
      <ManualDownloadsDialog />
      <CatalogActionDialog />
      <NoFitDialog />
      <ShareReceiveDialog />
      <DeepLinks />
      <DropOverlay />
    </>
  );
}
