import { useQuery } from '@tanstack/react-query';
import { Smile } from 'lucide-react';
import { useState } from 'react';
import { api } from '../../api/bridge';
import { textOf } from '../../i18n';
import { instancesQuery, instanceTag, useSelectedInstance } from '../../stores/instances';
import { MINUTE_MS } from '../../stores/queryClient';
import { toastFailure } from '../../stores/toasts';
import { EmptyState, Field, Panel, SearchField, Select, Thumb, useDebounced } from '../../ui';
import { CatalogLoaded } from '../catalog/CatalogLoaded';
import { copyHeadCommand } from './heads';

const HEADS_SHOWN = 12;

export function HeadsPanel() {
  const instances = useQuery(instancesQuery).data ?? [];
  const selected = useSelectedInstance();
  const [chosen, setChosen] = useState<string>();
  const instance = instances.find(({ id }) => id === chosen) ?? selected ?? instances[0];
  const [search, setSearch] = useState('');
  const q = useDebounced(search);
  const heads = useQuery({
    queryKey: ['heads', q],
    queryFn: () => api.headsSearch({ q, page: 1 }),
    staleTime: 10 * MINUTE_MS,
    retry: false,
  });

  return (
    <Panel title={textOf('heads.title')} subtitle={textOf('heads.sub')}>
      <div className="heads-controls">
        {instances.length > 0 && (
          <Field label={textOf('hub.instance')}>
            <Select value={instance?.id ?? ''} onChange={setChosen}>
              {instances.map((one) => (
                <option key={one.id} value={one.id}>
                  {one.name} ({instanceTag(one)})
                </option>
              ))}
            </Select>
          </Field>
        )}
        <SearchField label={textOf('heads.search')} value={search} onChange={setSearch} />
      </div>
      <CatalogLoaded query={heads}>
        {(found) =>
          found.length === 0 ? (
            <EmptyState icon={Smile} title={textOf('heads.none')} />
          ) : (
            <div className="heads-grid">
              {found.slice(0, HEADS_SHOWN).map((head) => (
                <button
                  key={head.id}
                  type="button"
                  className="head-button"
                  title={textOf('heads.copy')}
                  onClick={() => toastFailure(copyHeadCommand(head, instance?.mc ?? null))}
                >
                  <Thumb src={head.thumb || null} name={head.title} size={40} />
                  <span className="truncate">{head.title}</span>
                  <span className="hint">{textOf('heads.copy')}</span>
                </button>
              ))}
            </div>
          )
        }
      </CatalogLoaded>
    </Panel>
  );
}
