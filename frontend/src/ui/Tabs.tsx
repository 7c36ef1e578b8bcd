import { type KeyboardEvent, type ReactNode, useId } from 'react';
import './Tabs.css';

interface TabsProps<Id> {
  label: string;
  tabs: readonly { id: Id; label: string }[];
  current: Id;
  onChange: (id: Id) => void;
  /** The content of the current tab. */
  children: ReactNode;
}

export function Tabs<Id extends string>({ label, tabs, current, onChange, children }: TabsProps<Id>) {
  const prefix = useId();

  function onArrowKey(event: KeyboardEvent) {
    if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return;
    const step = (event.key === 'ArrowRight') === (document.dir !== 'rtl') ? 1 : -1;
    const next = tabs.at((tabs.findIndex(({ id }) => id === current) + step) % tabs.length)!;
    onChange(next.id);
    document.getElementById(prefix + next.id)?.focus();
  }

  return (
    <>
      <div className="tabs" role="tablist" aria-label={label} onKeyDown={onArrowKey}>
        {tabs.map((tab) => (
          <button
            key={tab.id}
            id={prefix + tab.id}
            type="button"
            role="tab"
            aria-selected={tab.id === current}
            tabIndex={tab.id === current ? 0 : -1}
            onClick={() => onChange(tab.id)}
          >
            {tab.label}
          </button>
        ))}
      </div>
      <div key={current} className="tab-panel" role="tabpanel" aria-labelledby={prefix + current}>
        {children}
      </div>
    </>
  );
}
