import { Image } from 'lucide-react';
import { textOf } from '../../i18n';
import { EmptyState } from '../../ui';

export function ScreenshotsTab() {
  return <EmptyState icon={Image} title={textOf('soon.title')} body={textOf('soon.tab')} />;
}
