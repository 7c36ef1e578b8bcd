import { textOf } from '../../i18n';
import { Page, PageHeader } from '../../ui';
import { HeadsPanel } from './HeadsPanel';
import { ToolList } from './ToolList';
import './tools.css';

export function ToolsScreen() {
  return (
    <Page>
      <PageHeader title={textOf('nav.tools')} subtitle={textOf('tools.sub')} />
      <HeadsPanel />
      <ToolList />
    </Page>
  );
}
