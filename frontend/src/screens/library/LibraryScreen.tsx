import { useQuery } from '@tanstack/react-query';
import { Boxes, FolderInput, Plus, SearchX, Share2 } from 'lucide-react';
import { useEffect, useState } from 'react';
import type { InstanceView } from '../../api/generated';
import { countText, textOf } from '../../i18n';
import { instancesQuery } from '../../stores/instances';
import { Button, EmptyState, Loaded, Page, PageHeader, SearchField } from '../../ui';
import { ImportDialog } from '../import/ImportDialog';
import { importOnLibraryOpen } from '../import/importRequest';
import { InstanceCard } from './InstanceCard';
import './library.css';
import { NewInstanceDialog } from './NewInstanceDialog';
import { openShareReceive } from '../share/share';
import { useNewInstanceRequest } from './newInstanceRequest';

function InstanceGrid({ instances, filter }: { instances: InstanceView[]; filter: string }) {
  const shown = instances.filter(({ name }) => name.toLowerCase().includes(filter.toLowerCase()));
  if (shown.length === 0) return <EmptyState icon={SearchX} title={textOf('lib.noMatch', { q: filter })} />;
  return (
    <div className="instance-grid">
      {shown.map((instance) => (
        <InstanceCard key={instance.id} instance={instance} />
      ))}
    </div>
  );
}

export function LibraryScreen() {
  const instances = useQuery(instancesQuery);
  const [filter, setFilter] = useState('');
  const [dialog, setDialog] = useState<'new' | 'import' | undefined>(importOnLibraryOpen.get() ? 'import' : undefined);
  useEffect(() => importOnLibraryOpen.set(false), []);
  useNewInstanceRequest(() => setDialog('new'));

  const count = instances.data
    ? countText('lib.count', instances.data.length)
    : instances.isPending && textOf('app.loading');
  const addButtons = (
    <>
      <Button icon={Share2} onClick={() => openShareReceive()}>
        {textOf('share.receive')}
      </Button>
      <Button icon={FolderInput} onClick={() => setDialog('import')}>
        {textOf('lib.import')}
      </Button>
      <Button variant="primary" icon={Plus} onClick={() => setDialog('new')}>
        {textOf('lib.new')}
      </Button>
    </>
  );

  return (
    <Page>
      <PageHeader title={textOf('lib.title')} subtitle={count}>
        <SearchField className="library-filter" label={textOf('lib.filter')} value={filter} onChange={setFilter} />
        {addButtons}
      </PageHeader>
      <Loaded query={instances}>
        {(all) =>
          all.length > 0 ? (
            <InstanceGrid instances={all} filter={filter.trim()} />
          ) : (
            <EmptyState icon={Boxes} title={textOf('lib.emptyTitle')} body={textOf('lib.emptyBody')}>
              {addButtons}
            </EmptyState>
          )
        }
      </Loaded>
      {dialog === 'new' && <NewInstanceDialog onClose={() => setDialog(undefined)} />}
      {dialog === 'import' && <ImportDialog onClose={() => setDialog(undefined)} />}
    </Page>
  );
}
