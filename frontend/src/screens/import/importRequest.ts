import { api } from '../../api/bridge';
import { keepNick } from '../../stores/accounts';
import { go } from '../../stores/route';
import { createStore } from '../../stores/store';

/** Has the library begin with the import dialog; the library clears it. */
export const importOnLibraryOpen = createStore(false);

/** Ends the first run in the import dialog rather than in a game. */
export async function beginWithImport(nick: string): Promise<void> {
  const settings = await api.setNick({ nick });
  importOnLibraryOpen.set(true);
  go({ s: 'library' });
  keepNick(settings);
}
