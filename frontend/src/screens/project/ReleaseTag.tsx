import { textOf } from '../../i18n';
import { Tag } from '../../ui';

const CHANNELS = { release: 'proj.release', beta: 'proj.beta', alpha: 'proj.alpha' } as const;

/** A file's release channel, marked when it is not a release. A channel of another name is shown as the source names it. */
export function ReleaseTag({ type }: { type: string }) {
  const key = Object.hasOwn(CHANNELS, type) ? CHANNELS[type as keyof typeof CHANNELS] : undefined;
  return <Tag tone={type === 'release' ? 'neutral' : 'warn'}>{key ? textOf(key) : type}</Tag>;
}
