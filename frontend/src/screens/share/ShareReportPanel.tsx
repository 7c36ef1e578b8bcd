import { useQuery } from '@tanstack/react-query';
import { api } from '../../api/bridge';
import type { ImportReport, InstanceView } from '../../api/generated';
import { textOf } from '../../i18n';
import { invalidate } from '../../stores/queryClient';
import { toastFailure } from '../../stores/toasts';
import { Button, Note } from '../../ui';
import { SourceBadge } from '../discover/SourceBadge';
import './share.css';

function Report({ id, report }: { id: string; report: ImportReport }) {
  const missing = report.items.filter(({ status }) => status === 'missing');
  const other = report.items.filter(({ status }) => status === 'other');
  const ok = report.items.length - missing.length - other.length;
  const dismiss = () => toastFailure(api.shareImportDismiss({ id }).then(() => invalidate(['shareReport', id])));
  return (
    <Note
      tone={missing.length > 0 ? 'bad' : 'accent'}
      title={textOf('share.reportHead', { code: report.code })}
      actions={<Button onClick={dismiss}>{textOf('act.dismiss')}</Button>}
    >
      <div className="stack tight">
        <p>{textOf('share.reportCounts', { ok, other: other.length, missing: missing.length })}</p>
        {(missing.length > 0 || other.length > 0) && (
          <ul className="share-items">
            {missing.map(({ name, source, reason }, index) => (
              <li key={`m${index}`}>
                <span className="truncate">{name}</span>
                <SourceBadge source={source} />
                <span className="hint">— {textOf(`share.miss.${reason ?? 'notFound'}` as 'share.miss.notFound')}</span>
              </li>
            ))}
            {other.map(({ name, source, version }, index) => (
              <li key={`o${index}`}>
                <span className="truncate">{name}</span>
                <SourceBadge source={source} />
                <span className="hint">{textOf('share.other', { version: version ?? '?' })}</span>
              </li>
            ))}
          </ul>
        )}
        {report.server && <p>{textOf('share.reportServer', { host: report.server })}</p>}
        {report.world && report.seed && <p>{textOf('share.reportWorld', { seed: report.seed })}</p>}
      </div>
    </Note>
  );
}

/** What became of a share that this instance was made from, until the player dismisses it. */
export function ShareReportPanel({ instance: { id } }: { instance: InstanceView }) {
  const { data } = useQuery({ queryKey: ['shareReport', id], queryFn: () => api.shareImportReport({ id }) });
  return data ? <Report id={id} report={data} /> : null;
}
