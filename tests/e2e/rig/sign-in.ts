import type { KvnId } from '../../services/kvn-id';
import type { Launcher } from './launcher';
import { until } from './until';

/** Does `start`, and gives the sign-in page that the launcher then hands to the browser. */
export async function signInPage({ desktop }: Launcher, start: () => unknown): Promise<string> {
  const before = (await desktop.opened()).length;
  await start();
  return until('the browser to open', async () => (await desktop.opened())[before]);
}

/** Signs in as the stand-in's user, and gives the account's id. */
export async function signIn(launcher: Launcher, kvnId: KvnId): Promise<string> {
  let signedIn!: Promise<{ active: string | null }>;
  const page = await signInPage(launcher, () => void (signedIn = launcher.invoke('q7id_login')));
  const [view] = await Promise.all([signedIn, kvnId.approve(page)]);
  return view.active!;
}
