import type { LucideIcon } from 'lucide-react';
import type { ComponentProps } from 'react';
import './Button.css';
import { classes } from './classes';
import { Spinner } from './status';

interface ButtonProps extends ComponentProps<'button'> {
  /** "primary" is the one main action of a view; "play" is kept for starting the game. */
  variant?: 'default' | 'primary' | 'play' | 'ghost' | 'danger';
  size?: 'small' | 'medium' | 'large';
  icon?: LucideIcon;
  /** Disables the button and shows a spinner in place of its icon. */
  busy?: boolean;
}

export function Button(props: ButtonProps) {
  const { variant = 'default', size = 'medium', icon: Icon, busy, disabled, className, children, ...rest } = props;
  return (
    <button
      type="button"
      className={classes('button', className)}
      data-variant={variant}
      data-size={size}
      disabled={busy || disabled}
      aria-busy={busy}
      {...rest}
    >
      {busy ? <Spinner /> : Icon && <Icon aria-hidden />}
      {children}
    </button>
  );
}

/** A square button whose label is its tooltip. */
export function IconButton({ label, className, ...rest }: ButtonProps & { icon: LucideIcon; label: string }) {
  return (
    <Button variant="ghost" className={classes('icon-button', className)} title={label} aria-label={label} {...rest} />
  );
}
