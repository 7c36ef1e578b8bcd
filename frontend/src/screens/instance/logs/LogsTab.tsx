import { ClipboardCopy, FolderOpen, ScrollText } from 'lucide-react';
import { api } from '../../../api/bridge';
import { useMemo, useState, type WheelEvent } from 'react';
import type { InstanceView, LogLine } from '../../../api/generated';
import { textOf } from '../../../i18n';
import { fileName } from '../../../i18n/format';
import { openFolder } from '../../../stores/folders';
import { toastFailure } from '../../../stores/toasts';
import {
  Checkbox,
  Chips,
  EmptyState,
  ErrorPanel,
  IconButton,
  Loading,
  SearchField,
  Tag,
  useFlash,
  VirtualList,
} from '../../../ui';
import './LogsTab.css';
import { useGameLog } from './useGameLog';

const LINE_HEIGHT_PX = 18;
const EXTRA_LINES = 30;
const TOOLTIP_FROM_LENGTH = 160;
const STILL_AT_END_PX = 40;

declare global {
  interface Window {
    /** The last support text copied, for those who drive the window from outside. */
    __q7Support?: string;
  }
}

/** The clipboard takes the text while it is still being made: WebKit allows a write only within the click. */
async function copySupportText(id: string): Promise<void> {
  const text = api.supportText({ id }).then((made) => (window.__q7Support = made));
  const blob = text.then((made) => new Blob([made], { type: 'text/plain' }));
  await navigator.clipboard.write([new ClipboardItem({ 'text/plain': blob })]);
}

const FILTERS = ['all', 'warn', 'error'] as const;
type Filter = (typeof FILTERS)[number];

function matching(lines: readonly LogLine[], filter: Filter, search: string): readonly LogLine[] {
  const wanted = search.toLowerCase();
  const ofLevel = filter === 'all' ? lines : lines.filter(({ level }) => level === 'error' || level === filter);
  return wanted === '' ? ofLevel : ofLevel.filter(({ text }) => text.toLowerCase().includes(wanted));
}

/** Whether the view will be away from its end once this turn of the wheel has scrolled it. */
function leavesEnd({ currentTarget: view, deltaY }: WheelEvent): boolean {
  return view.scrollHeight - view.clientHeight - Math.max(0, view.scrollTop + deltaY) > STILL_AT_END_PX;
}

export function LogsTab({ instance: { id } }: { instance: InstanceView }) {
  const { lines, last } = useGameLog(id);
  const [filter, setFilter] = useState<Filter>('all');
  const [search, setSearch] = useState('');
  const [follow, setFollow] = useState(true);
  const shown = useMemo(() => lines && matching(lines, filter, search), [lines, filter, search]);
  const [copied, flashCopied] = useFlash();
  const copySupport = () => toastFailure(copySupportText(id).then(flashCopied));

  return (
    <>
      <div className="cluster">
        <Chips
          label={textOf('logs.level')}
          options={FILTERS.map((value) => ({ value, label: textOf(`logs.${value}`) }))}
          value={filter}
          onChange={setFilter}
        />
        <SearchField className="log-search" label={textOf('logs.search')} value={search} onChange={setSearch} />
        <span className="log-source hint truncate">
          {!last && <Tag tone="ok">{textOf('logs.live')}</Tag>}
          {last?.data?.path && textOf('logs.last', { file: fileName(last.data.path) })}
        </span>
        <Checkbox checked={follow} onChange={setFollow}>
          {textOf('logs.follow')}
        </Checkbox>
        <IconButton
          icon={ClipboardCopy}
          label={textOf(copied ? 'logs.copied' : 'logs.support')}
          disabled={!shown?.length}
          onClick={copySupport}
        />
        <IconButton icon={FolderOpen} label={textOf('logs.openFolder')} onClick={() => openFolder('logs', id)} />
      </div>
      {last?.error && <ErrorPanel error={last.error} onRetry={last.refetch} />}
      {last?.isPending && <Loading />}
      {last?.data?.truncated && <p className="hint">{textOf('logs.truncated')}</p>}
      {shown?.length === 0 && (
        <EmptyState
          icon={ScrollText}
          title={textOf('logs.none')}
          body={lines?.length === 0 ? textOf('logs.noneBody') : undefined}
        />
      )}
      {shown && shown.length > 0 && (
        <VirtualList
          className="log selectable"
          dir="ltr"
          label={textOf('inst.tab.logs')}
          items={shown}
          rowHeight={LINE_HEIGHT_PX}
          overscan={EXTRA_LINES}
          followEnd={follow}
          onWheel={(event) => leavesEnd(event) && setFollow(false)}
        >
          {({ level, text }) => (
            <div className={`log-line ${level}`} title={text.length > TOOLTIP_FROM_LENGTH ? text : undefined}>
              {text}
            </div>
          )}
        </VirtualList>
      )}
    </>
  );
}
