import { RotateCw, ScrollText } from 'lucide-react';
import type { ErrorInfo } from '../api/generated';
import { textOf } from '../i18n';
import { errorDetails, errorText } from '../i18n/errorText';
import { openLogsOf } from '../stores/folders';
import { Button } from './Button';
import { Disclosure } from './Disclosure';
import './ErrorPanel.css';
import { Note } from './status';

export function ErrorDetails({ error }: { error: ErrorInfo }) {
  return (
    <Disclosure className="error-details" summary={textOf('err.details')}>
      <pre dir="ltr">{errorDetails(error)}</pre>
    </Disclosure>
  );
}

export function RetryButton({ onRetry }: { onRetry: () => unknown }) {
  return (
    <Button size="small" icon={RotateCw} onClick={() => onRetry()}>
      {textOf('act.retry')}
    </Button>
  );
}

export function OpenLogsButton({ path }: { path: string }) {
  return (
    <Button size="small" icon={ScrollText} onClick={() => openLogsOf(path)}>
      {textOf('act.openLogs')}
    </Button>
  );
}

interface ErrorPanelProps {
  error: ErrorInfo;
  onRetry?: () => unknown;
  /** Leaves out the details. */
  compact?: boolean;
}

/** A failure, shown where its result would have been. */
export function ErrorPanel({ error, onRetry, compact }: ErrorPanelProps) {
  const { log } = error.context;
  const actions = (
    <>
      {onRetry && <RetryButton onRetry={onRetry} />}
      {log && <OpenLogsButton path={log} />}
    </>
  );
  return (
    <Note tone="bad" role="alert" title={textOf('err.title')} actions={actions}>
      <p>{errorText(error)}</p>
      {!compact && <ErrorDetails error={error} />}
    </Note>
  );
}
