import { optionalText } from '.';
import { fileName } from './format';

/** Words one thing that a crash fix did, such as "disabled:mods/a.jar". An unknown kind is shown as it came. */
export function crashChangeText(change: string): string {
  const [kind, ...rest] = change.split(':');
  const value = rest.join(':');
  return optionalText(`crash.change.${kind}`, { v: value, file: fileName(value) }) ?? change;
}
