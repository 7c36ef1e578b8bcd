import { optionalText } from '.';
import { fileName } from './format';

/** Words one thing that a crash fix did, such as "disabled:mods/a.jar". An unknown kind is shown as it came. */
export function crashChangeText(change: string): string {
  const [kind, ...rest] = change.split(':');
  const value = rest.join(':');
  return optionalText(`crash.change.${kind}`, { v: value, file: fileName(value) }) ?? change;
}

/** The changes that a fix leaves to the player, because their cause lies outside the instance. */
const LEFT_TO_THE_PLAYER = new Set(['jvmArgEnv', 'jvmArgOutside']);

/** Whether a fix's changes, joined by ", " as the crash record keeps them, changed nothing and ask the player to act. */
export function leftToThePlayer(changes: string): boolean {
  const kinds = changes.split(', ').map((change) => change.split(':')[0]!);
  return kinds.length > 0 && kinds.every((kind) => LEFT_TO_THE_PLAYER.has(kind));
}
