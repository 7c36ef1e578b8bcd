import { useQuery } from '@tanstack/react-query';
import { Wrench } from 'lucide-react';
import { useState } from 'react';
import { api } from '../../api/bridge';
import type { ToolView } from '../../api/generated';
import { countText, textOf } from '../../i18n';
import { MINUTE_MS } from '../../stores/queryClient';
import { toastFailure } from '../../stores/toasts';
import { Button, Chips, EmptyState, SearchField, Tag } from '../../ui';
import { CatalogLoaded } from '../catalog/CatalogLoaded';
import { groupTools, matchesSearch, shownCategory, type ToolGroup } from './tools';

const CARDS_PER_GROUP = 12;
const ALL = 'all';

function ToolCard({ tool }: { tool: ToolView }) {
  const [iconFailed, setIconFailed] = useState(false);
  return (
    <article className="tool-card" aria-label={tool.title}>
      <div className="tool-card-head">
        {tool.icon && !iconFailed && <img src={tool.icon} alt="" onError={() => setIconFailed(true)} />}
        <div className="stack tight grow">
          <h3 className="truncate">{tool.title}</h3>
          {tool.category && <span className="hint truncate">{shownCategory(tool.category)}</span>}
        </div>
      </div>
      {tool.summary && (
        <p className="tool-card-summary">
          <bdi>{tool.summary}</bdi>
        </p>
      )}
      <div className="tool-card-foot">
        {tool.saveReady && <Tag tone="ok">{textOf('tools.saveReady')}</Tag>}
        {!tool.embeddable && <Tag title={textOf('tools.ownWindowHint')}>{textOf('tools.ownWindow')}</Tag>}
        <Button className="tool-open" onClick={() => toastFailure(api.toolOpen({ id: tool.id, url: null }))}>
          {textOf('tools.open')}
        </Button>
      </div>
    </article>
  );
}

function Group({ group, whole }: { group: ToolGroup; whole: boolean }) {
  const [all, setAll] = useState(false);
  const shown = whole || all ? group.tools : group.tools.slice(0, CARDS_PER_GROUP);
  return (
    <section className="tool-group" aria-label={group.name}>
      <h2>
        {group.name} <span className="hint">{group.tools.length}</span>
      </h2>
      <div className="tool-grid">
        {shown.map((tool) => (
          <ToolCard key={tool.id} tool={tool} />
        ))}
      </div>
      {shown.length < group.tools.length && (
        <Button variant="ghost" onClick={() => setAll(true)}>
          {textOf('tools.showAll', { n: group.tools.length })}
        </Button>
      )}
    </section>
  );
}

function Tools({ tools }: { tools: ToolView[] }) {
  const [search, setSearch] = useState('');
  const [chip, setChip] = useState<string>(ALL);
  const groups = groupTools(tools);
  const searching = search.trim() !== '';
  const shown = groupTools(tools.filter((tool) => matchesSearch(tool, search))).filter(
    ({ name }) => chip === ALL || name === chip,
  );
  const options = [
    { value: ALL, label: textOf('lk.all'), count: tools.length },
    ...groups.map(({ name, tools: members }) => ({ value: name, label: name, count: members.length })),
  ];
  return (
    <div className="stack">
      <div className="tool-filters">
        <SearchField label={textOf('tools.search')} value={search} onChange={setSearch} />
        <Chips label={textOf('tools.groups')} options={options} value={chip} onChange={setChip} />
      </div>
      {shown.length === 0 ? (
        <EmptyState icon={Wrench} title={textOf('tools.none')} />
      ) : (
        shown.map((group) => <Group key={group.name} group={group} whole={searching || chip !== ALL} />)
      )}
      <p className="hint">{textOf('tools.note')}</p>
    </div>
  );
}

export function ToolList() {
  const tools = useQuery({
    queryKey: ['tools'],
    queryFn: () => api.toolsList(),
    staleTime: 30 * MINUTE_MS,
    retry: false,
  });
  return (
    <section className="stack" aria-label={textOf('tools.title')}>
      <h2 className="tools-heading">
        {textOf('tools.title')}
        {tools.data && <span className="hint"> · {countText('tools.count', tools.data.length)}</span>}
      </h2>
      <CatalogLoaded query={tools}>{(all) => <Tools tools={all} />}</CatalogLoaded>
    </section>
  );
}
