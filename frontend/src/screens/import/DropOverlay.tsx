import { PackageOpen } from 'lucide-react';
import { useState } from 'react';
import { api, useEvent } from '../../api/bridge';
import { textOf } from '../../i18n';
import { startJob } from '../../stores/tasks';
import './import.css';

/** Covers the window while files are dragged over it, and installs those that are dropped. */
export function DropOverlay() {
  const [dragging, setDragging] = useState(false);
  useEvent('q7-drop', ({ phase, paths }) => {
    setDragging(phase === 'enter');
    for (const path of paths) startJob(() => api.importDropped({ path }));
  });

  if (!dragging) return null;
  return (
    <div className="drop-overlay" role="status">
      <div>
        <PackageOpen aria-hidden />
        <h2>{textOf('lib.drop')}</h2>
      </div>
    </div>
  );
}
