import type { ReactNode } from 'react';
import './Chips.css';

interface ChipProps {
  on: boolean;
  onClick: () => void;
  count?: number;
  disabled?: boolean;
  children: ReactNode;
}

/** A filter or option that is on or off. */
export function Chip({ on, count, children, ...rest }: ChipProps) {
  return (
    <button type="button" className="chip" aria-pressed={on} {...rest}>
      {children}
      {count !== undefined && <span className="chip-count">{count}</span>}
    </button>
  );
}

interface ChipsProps<Value> {
  label: string;
  options: readonly { value: Value; label: ReactNode; count?: number }[];
  value: string | null;
  onChange: (value: Value) => void;
  disabled?: boolean;
}

/** A row of chips of which one is chosen. */
export function Chips<Value extends string | null>({ label, options, value, onChange, disabled }: ChipsProps<Value>) {
  return (
    <div className="chips" role="group" aria-label={label}>
      {options.map((option) => (
        <Chip
          key={option.value}
          on={option.value === value}
          count={option.count}
          disabled={disabled}
          onClick={() => onChange(option.value)}
        >
          {option.label}
        </Chip>
      ))}
    </div>
  );
}
