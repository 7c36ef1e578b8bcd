// Small displays of state: waiting, progress, emptiness, tags and notes.
import type { UseQueryResult } from '@tanstack/react-query';
import { CircleAlert, CircleCheck, Info, type LucideIcon, TriangleAlert } from 'lucide-react';
import type { AriaRole, ReactNode } from 'react';
import { textOf } from '../i18n';
import { ErrorPanel } from './ErrorPanel';
import './status.css';

type Tone = 'neutral' | 'accent' | 'ok' | 'warn' | 'bad';

export const TONE_ICONS: Record<Tone, LucideIcon> = {
  neutral: Info,
  accent: Info,
  ok: CircleCheck,
  warn: TriangleAlert,
  bad: CircleAlert,
};

export function Spinner() {
  return <span className="spinner" aria-hidden />;
}

export function Loading({ text = textOf('app.loading') }: { text?: string }) {
  return (
    <div className="loading" role="status">
      <Spinner />
      {text}
    </div>
  );
}

type Read<Data> = Pick<UseQueryResult<Data>, 'data' | 'error'> & { refetch: () => unknown };

/** A read's data once it is there; until then a spinner, or the failure with Retry. */
export function Loaded<Data>({ query, children }: { query: Read<Data>; children: (data: Data) => ReactNode }) {
  const { data, error, refetch } = query;
  if (data === undefined && !error) return <Loading />;
  return (
    <>
      {error && <ErrorPanel error={error} onRetry={refetch} />}
      {data !== undefined && children(data)}
    </>
  );
}

/** Without a percentage the bar only shows that work goes on. */
export function ProgressBar({ percent, label, tone = 'accent' }: { percent?: number; label: string; tone?: Tone }) {
  return (
    <span className="progress" role="progressbar" aria-label={label} aria-valuenow={percent} data-tone={tone}>
      <span style={percent === undefined ? undefined : { inlineSize: `${percent}%` }} />
    </span>
  );
}

interface EmptyStateProps {
  icon: LucideIcon;
  title: string;
  body?: string;
  /** The buttons that lead on. */
  children?: ReactNode;
}

export function EmptyState({ icon: Icon, title, body, children }: EmptyStateProps) {
  return (
    <div className="empty">
      <span className="empty-icon">
        <Icon aria-hidden />
      </span>
      <h2>{title}</h2>
      {body && <p>{body}</p>}
      {children && <div className="cluster">{children}</div>}
    </div>
  );
}

export function Tag({ tone = 'neutral', title, children }: { tone?: Tone; title?: string; children: ReactNode }) {
  return (
    <span className="tag" data-tone={tone} title={title}>
      {children}
    </span>
  );
}

interface NoteProps {
  tone?: Tone;
  title?: string;
  actions?: ReactNode;
  role?: AriaRole;
  children?: ReactNode;
}

/** A remark or banner within a screen. */
export function Note({ tone = 'accent', title, actions, role, children }: NoteProps) {
  const Icon = TONE_ICONS[tone];
  return (
    <div className="note" data-tone={tone} role={role}>
      <Icon aria-hidden />
      <div className="note-text">
        {title && <h3>{title}</h3>}
        {children}
      </div>
      {actions && <div className="cluster">{actions}</div>}
    </div>
  );
}
