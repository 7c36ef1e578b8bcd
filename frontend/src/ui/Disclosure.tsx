import { ChevronRight } from 'lucide-react';
import type { ReactNode } from 'react';
import './Disclosure.css';

/** A line that opens to show more, such as the details of an error. */
export function Disclosure({
  summary,
  className,
  children,
}: {
  summary: string;
  className?: string;
  children: ReactNode;
}) {
  return (
    <details className={className ? `disclosure ${className}` : 'disclosure'}>
      <summary>
        <ChevronRight className="mirror" aria-hidden />
        {summary}
      </summary>
      {children}
    </details>
  );
}
