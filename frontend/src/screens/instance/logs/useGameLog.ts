import { useQuery } from '@tanstack/react-query';
import { api } from '../../../api/bridge';
import { splitLines, useLiveLog } from '../../../stores/liveLog';

async function readLastLog(id: string) {
  const log = await api.readLastLog({ id });
  return { ...log, lines: splitLines(log.lines) };
}

/** What the game printed while this page was open (`live`), else the log file of its last run (`last`). */
export function useGameLog(id: string) {
  const printed = useLiveLog(id);
  const live = printed?.length ? printed : undefined;
  const last = useQuery({
    queryKey: ['lastlog', id],
    queryFn: () => readLastLog(id),
    enabled: !live,
    structuralSharing: false,
  });
  return { lines: live ?? last.data?.lines, last: live ? undefined : last };
}
