// Form controls. Each `onChange` gets the new value rather than an event.
import { Check, ChevronDown, Search } from 'lucide-react';
import type { ComponentProps, CSSProperties, ReactNode, SyntheticEvent } from 'react';
import { classes } from './classes';
import './fields.css';

type Control<Tag extends 'input' | 'select' | 'textarea', Value> = Omit<ComponentProps<Tag>, 'onChange'> & {
  onChange?: (value: Value) => void;
};

/** One control under its label, as in a dialog. */
export function Field({ label, hint, children }: { label: string; hint?: ReactNode; children: ReactNode }) {
  return (
    <label className="field">
      <span className="field-label">{label}</span>
      {children}
      {hint && <span className="hint">{hint}</span>}
    </label>
  );
}

export function TextField({ onChange, className, ...rest }: Control<'input', string>) {
  return (
    <input
      className={classes('input', className)}
      spellCheck={false}
      autoComplete="off"
      onChange={(event) => onChange?.(event.target.value)}
      {...rest}
    />
  );
}

export function TextArea({ onChange, className, ...rest }: Control<'textarea', string>) {
  return (
    <textarea className={classes('input', className)} onChange={(event) => onChange?.(event.target.value)} {...rest} />
  );
}

/** `label` is also the placeholder. */
export function SearchField({ label, className, ...rest }: Control<'input', string> & { label: string }) {
  return (
    <span className={classes('search', className)}>
      <Search aria-hidden />
      <TextField role="searchbox" aria-label={label} placeholder={label} {...rest} />
    </span>
  );
}

export function Select({ onChange, className, ...rest }: Control<'select', string>) {
  return (
    <span className={classes('select', className)}>
      <select className="input" onChange={(event) => onChange?.(event.target.value)} {...rest} />
      <ChevronDown aria-hidden />
    </span>
  );
}

interface ToggleProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  disabled?: boolean;
}

export function Checkbox({ onChange, children, ...rest }: ToggleProps & { children: ReactNode }) {
  return (
    <label className="checkbox">
      <input type="checkbox" onChange={(event) => onChange(event.target.checked)} {...rest} />
      <Check aria-hidden />
      <span>{children}</span>
    </label>
  );
}

/** `label` is for screen readers; the children, if any, are shown beside the switch. */
export function Switch({ label, onChange, children, ...rest }: ToggleProps & { label: string; children?: ReactNode }) {
  return (
    <label className="switch">
      {children}
      <input
        type="checkbox"
        role="switch"
        aria-label={label}
        onChange={(event) => onChange(event.target.checked)}
        {...rest}
      />
    </label>
  );
}

interface SliderProps {
  label: string;
  value: number;
  min: number;
  max: number;
  step: number;
  disabled?: boolean;
  onChange: (value: number) => void;
  /** Runs when the mouse button or the key is let go. */
  onRelease?: (value: number) => void;
}

export function Slider({ label, onChange, onRelease, ...range }: SliderProps) {
  const filled = (100 * (range.value - range.min)) / (range.max - range.min);
  return (
    <input
      type="range"
      className="slider"
      aria-label={label}
      style={{ '--filled': `${filled}%` } as CSSProperties}
      onChange={(event) => onChange(event.target.valueAsNumber)}
      onMouseUp={(event) => onRelease?.(event.currentTarget.valueAsNumber)}
      onKeyUp={(event) => onRelease?.(event.currentTarget.valueAsNumber)}
      {...range}
    />
  );
}

/** Runs `onSubmit` on Enter in a field and for a button of type "submit". The page itself never navigates. */
export function Form({ onSubmit, ...rest }: Omit<ComponentProps<'form'>, 'onSubmit'> & { onSubmit?: () => void }) {
  function submit(event: SyntheticEvent) {
    event.preventDefault();
    // Events bubble out of portals, so a dialog would submit the form that opened it too.
    event.stopPropagation();
    onSubmit?.();
  }
  return <form noValidate onSubmit={submit} {...rest} />;
}
