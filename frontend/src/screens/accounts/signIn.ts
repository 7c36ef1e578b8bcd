import { api, listen } from '../../api/bridge';
import { toErrorInfo } from '../../api/errors';
import type { ErrorInfo } from '../../api/generated';
import { textOf } from '../../i18n';
import { errorText } from '../../i18n/errorText';
import { type Account, activeAccount, displayName, keepAccounts } from '../../stores/accounts';
import { createStore } from '../../stores/store';
import { pushToast } from '../../stores/toasts';

/** Set while a sign-in waits for the browser. The page's address follows a moment after the start. */
export const loginWait = createStore<{ url: string | null } | null>(null);

function failureText(error: ErrorInfo): string {
  if (error.context.reason === 'loginTimeout') return textOf('acct.err.timeout');
  if (error.context.reason === 'loginDenied') return textOf('acct.err.denied');
  if (error.context.reason === 'offline') return textOf('acct.err.unreachable');
  return errorText(error);
}

/** Signs in to KVN ID through the browser and tells the player how it went. Answers the new active account, or null. */
export async function signIn(): Promise<Account | null> {
  if (loginWait.get()) return null;
  loginWait.set({ url: null });
  const stopListening = listen('q7-login-url', (url) => loginWait.set({ url }));
  try {
    const view = await api.q7idLogin();
    keepAccounts(view);
    const account = activeAccount(view) ?? null;
    if (account) pushToast({ kind: 'ok', title: textOf('acct.signedInToast', { name: displayName(account) }) });
    return account;
  } catch (thrown) {
    const error = toErrorInfo(thrown);
    if (error.context.reason !== 'loginCancelled') {
      pushToast({ kind: 'bad', title: textOf('acct.signInFailed'), body: failureText(error) });
    }
    return null;
  } finally {
    stopListening();
    loginWait.set(null);
  }
}

/** Tells the player at once when a game starts without its KVN ID session. */
export function onSessionNote(note: string): void {
  if (note === 'q7idOffline') {
    pushToast({ kind: 'warn', title: textOf('acct.offlineToast'), body: textOf('acct.offlineBody') });
  } else if (note === 'q7idSignedOut') {
    pushToast({ kind: 'warn', title: textOf('acct.signedOutToast'), body: textOf('acct.signedOutBody') });
  }
}
