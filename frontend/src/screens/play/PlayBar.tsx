import { useSelectedInstance } from '../../stores/instances';
import { AccountButton } from './AccountButton';
import { InstancePicker } from './InstancePicker';
import { JobProgress } from './JobProgress';
import './PlayBar.css';
import { PlayButton } from './PlayButton';

export function PlayBar() {
  const selected = useSelectedInstance();
  return (
    <footer className="play-bar">
      <AccountButton instance={selected?.id} />
      <InstancePicker selected={selected} />
      <JobProgress instance={selected?.id} />
      <PlayButton instance={selected?.id} />
    </footer>
  );
}
