import { badgeOf } from './sourceBadges';
import './SourceBadge.css';

/** The name of a catalog in its colour; an unknown source shows as a plain tag. */
export function SourceBadge({ source }: { source: string }) {
  const [tone, label] = badgeOf(source);
  return (
    <span className="source-badge" data-tone={tone}>
      {label}
    </span>
  );
}
