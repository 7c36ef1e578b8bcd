import { Download, X } from 'lucide-react';
import { useState } from 'react';
import { textOf } from '../i18n';
import { installAppUpdate, useAppUpdate } from '../stores/appUpdate';
import { useStorePart } from '../stores/store';
import { isActive, taskStore } from '../stores/tasks';
import { Button, IconButton } from '../ui';
import './UpdateBanner.css';

/** Offers a newer launcher, until the player takes it or puts it off for this session. */
export function UpdateBanner() {
  const status = useAppUpdate();
  const [later, setLater] = useState(false);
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
              setLater(true);
            }}
          >
            {textOf('upd.restart')}
          </Button>
          <Button size="small" onClick={() => setLater(true)}>
            {textOf('upd.later')}
          </Button>
        </div>
      </div>
      <IconButton icon={X} size="small" label={textOf('upd.later')} onClick={() => setLater(true)} />
    </aside>
  );
}
