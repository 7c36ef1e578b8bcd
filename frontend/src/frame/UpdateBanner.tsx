import { Download, X } from 'lucide-react';
import { textOf } from '../i18n';
import { installAppUpdate, useAppUpdate } from '../stores/appUpdate';
import { createStore, useStore, useStorePart } from '../stores/store';
import { isActive, taskStore } from '../stores/tasks';
import { Button, IconButton } from '../ui';
import './UpdateBanner.css';

/** Whether the player has taken the update or put it off; until the page reloads, whatever else is rebuilt. */
const putOff = createStore(false);
const hide = () => putOff.set(true);

/** Offers a newer launcher, until the player takes it or puts it off for this session. */
export function UpdateBanner() {
  const status = useAppUpdate();
  const later = useStore(putOff);
  // An install begun in the settings is already under way: the banner would offer it a second time.
  const installing = useStorePart(taskStore, (jobs) => jobs.some((job) => job.kind === 'appupdate' && isActive(job)));
  if (status?.state !== 'available' || later || installing) return null;
  return (
    <aside className="update-banner" aria-label={textOf('upd.bannerTitle', { v: status.latest })}>
      <Download className="update-banner-icon" aria-hidden />
      <div>
        <strong>{textOf('upd.bannerTitle', { v: status.latest })}</strong>
        <p>{textOf('upd.bannerBody', { cur: status.current })}</p>
        <div className="cluster">
          <Button
            variant="primary"
            size="small"
            onClick={() => {
              installAppUpdate();
              hide();
            }}
          >
            {textOf('upd.restart')}
          </Button>
          <Button size="small" onClick={hide}>
            {textOf('upd.later')}
          </Button>
        </div>
      </div>
      <IconButton icon={X} size="small" label={textOf('upd.later')} onClick={hide} />
    </aside>
  );
}
