// Copying a head's give command, which the catalog makes for the player's game version.
import { api } from '../../api/bridge';
import type { HubCard } from '../../api/generated';
import { textOf } from '../../i18n';
import { pushToast } from '../../stores/toasts';

/** The version that the toast names when no instance says which. */
const NEWEST_FORM = '26.3';

declare global {
  interface Window {
    /** The last give command copied, for those who drive the window from outside. */
    __q7Head?: string;
  }
}

/** The clipboard takes the text while it is still being made: WebKit allows a write only within the click. */
export async function copyHeadCommand(head: Pick<HubCard, 'id' | 'title'>, mc: string | null): Promise<void> {
  const command = api.headsGive({ id: head.id, mc }).then((made) => (window.__q7Head = made));
  const blob = command.then((made) => new Blob([made], { type: 'text/plain' }));
  await navigator.clipboard.write([new ClipboardItem({ 'text/plain': blob })]).catch(() => undefined);
  await command;
  pushToast({
    kind: 'ok',
    title: textOf('heads.copied', { name: head.title }),
    body: textOf('heads.copiedBody', { mc: mc ?? NEWEST_FORM }),
  });
}
