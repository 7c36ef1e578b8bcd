// The pieces that screens are laid out with.
import { ArrowLeft } from 'lucide-react';
import { type ComponentProps, type ReactNode, useId, useState } from 'react';
import { textOf } from '../i18n';
import { IconButton } from './Button';
import { classes } from './classes';
import './layout.css';

/** A screen's scrolling column. `narrow` suits forms; a `VirtualList` in it takes the height that is left. */
export function Page({ narrow, children }: { narrow?: boolean; children: ReactNode }) {
  return (
    <div className="page" data-narrow={narrow}>
      {children}
    </div>
  );
}

export function BackButton({ onClick }: { onClick: () => void }) {
  return <IconButton className="mirror" icon={ArrowLeft} label={textOf('act.back')} onClick={onClick} />;
}

interface PageHeaderProps {
  title: ReactNode;
  subtitle?: ReactNode;
  /** An icon or picture before the title. */
  picture?: ReactNode;
  onBack?: () => void;
  /** The screen's buttons. */
  children?: ReactNode;
}

export function PageHeader({ title, subtitle, picture, onBack, children }: PageHeaderProps) {
  return (
    <header className="page-header">
      {onBack && <BackButton onClick={onBack} />}
      {picture}
      <div className="page-title">
        <h1 className="truncate" dir="auto">
          {title}
        </h1>
        {subtitle && <p className="hint">{subtitle}</p>}
      </div>
      {children && <div className="cluster">{children}</div>}
    </header>
  );
}

interface PanelProps {
  title: string;
  subtitle?: ReactNode;
  actions?: ReactNode;
  children: ReactNode;
}

/** A titled card. Its children are padded and ruled off from each other: `SettingRow`s, `Row`s or any block. */
export function Panel({ title, subtitle, actions, children }: PanelProps) {
  const titleId = useId();
  return (
    <section className="panel" aria-labelledby={titleId}>
      <header>
        <div className="grow">
          <h2 id={titleId}>{title}</h2>
          {subtitle && <p className="hint">{subtitle}</p>}
        </div>
        {actions}
      </header>
      <div className="panel-body">{children}</div>
    </section>
  );
}

/** One setting in a `Panel`: what it is at the start, its controls at the end. */
export function SettingRow({ label, hint, children }: { label: string; hint?: ReactNode; children?: ReactNode }) {
  return (
    <div className="setting" role="group" aria-label={label}>
      <div className="setting-text">
        <h3>{label}</h3>
        {hint && <p className="hint">{hint}</p>}
      </div>
      {children && <div className="setting-controls">{children}</div>}
    </div>
  );
}

interface RowProps extends Omit<ComponentProps<'div'>, 'title'> {
  picture?: ReactNode;
  title: ReactNode;
  /** Tags beside the title. */
  tags?: ReactNode;
  detail?: ReactNode;
  tooltip?: string;
  dimmed?: boolean;
  /** Makes the whole row clickable, apart from its buttons. */
  onOpen?: () => void;
}

/** An item of a list; the children are its buttons. */
export function Row({ picture, title, tags, detail, tooltip, dimmed, onOpen, className, children, ...rest }: RowProps) {
  return (
    <div className={classes('row', className)} title={tooltip} data-dimmed={dimmed} {...rest}>
      {picture}
      <div className="row-text">
        <div className="row-title">
          {onOpen ? (
            <button type="button" className="row-open truncate" dir="auto" onClick={onOpen}>
              {title}
            </button>
          ) : (
            <span className="truncate" dir="auto">
              {title}
            </span>
          )}
          {tags}
        </div>
        {detail && <div className="hint truncate">{detail}</div>}
      </div>
      {children && <div className="row-actions">{children}</div>}
    </div>
  );
}

/** A square picture; the first letter of `name` stands in when there is none or it fails to load. */
export function Thumb({ src, name, size = 40 }: { src?: string | null; name: string; size?: number }) {
  const [broken, setBroken] = useState<string>();
  return (
    <span className="thumb" style={{ fontSize: size }} aria-hidden>
      {src && src !== broken ? (
        <img src={src} alt="" loading="lazy" onError={() => setBroken(src)} />
      ) : (
        <span>{[...name][0]}</span>
      )}
    </span>
  );
}

/** A name over a line of detail, both cut to fit: the text of a button or a menu item. */
export function Caption({ title, detail }: { title: ReactNode; detail: ReactNode }) {
  return (
    <span className="caption">
      <strong className="truncate" dir="auto">
        {title}
      </strong>
      <span className="truncate">{detail}</span>
    </span>
  );
}
