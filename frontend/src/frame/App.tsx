import { useQuery } from '@tanstack/react-query';
import { type ComponentType, type ReactNode, useEffect, useLayoutEffect, useState } from 'react';
import { api, useEvent } from '../api/bridge';
import { ignoreFailure } from '../api/errors';
import { onSessionNote } from '../screens/accounts/signIn';
import { FirstRunScreen } from '../screens/first-run/FirstRunScreen';
import { GlobalDialogs } from '../screens/GlobalDialogs';
import { accountsQuery } from '../stores/accounts';
import { invalidate } from '../stores/queryClient';
import { settingsQuery, showTheme, useAppInfo } from '../stores/settings';
import { ErrorPanel, Page } from '../ui';
import './frame.css';
import { TitleBar } from './TitleBar';
import { Toasts } from './Toasts';
import { useLanguage } from './useLanguage';

let mainLayout: ComponentType | undefined;

/** The screens after the first start, in a chunk of their own: a new player's screen need not wait for them. */
const loadMainLayout = () => import('./MainLayout').then((module) => (mainLayout = module.MainLayout));

/** The screens after the first start, once `wanted` and read; at once where the first start has read them already. */
function useMainLayout(wanted: boolean): ComponentType | undefined {
  const [, setRead] = useState(false);
  useEffect(() => {
    if (wanted && !mainLayout) void loadMainLayout().then(() => setRead(true));
  }, [wanted]);
  return mainLayout;
}

/** Tells the back end that the page can be used, after the first frame that shows it. */
function useReadySignal(): void {
  useEffect(() => {
    const frame = requestAnimationFrame(() => {
      document.body.dataset.ready = '1';
      ignoreFailure(api.uiReady());
      // After the first start's own screen, so that the rest is there when it ends.
      void loadMainLayout();
    });
    return () => cancelAnimationFrame(frame);
  }, []);
}

function Window({ children }: { children: ReactNode }) {
  useReadySignal();
  return (
    <div className="window">
      <TitleBar />
      {children}
      <Toasts />
    </div>
  );
}

export function App() {
  const { data: settings, error, refetch } = useQuery(settingsQuery);
  const accounts = useQuery(accountsQuery);
  const language = useLanguage(settings?.language);
  const productName = useAppInfo()?.productName;
  const theme = settings?.theme;
  const known = Boolean(settings && language && (settings.nick || accounts.isFetched));
  const isNewPlayer = !settings?.nick && !accounts.data?.accounts.length;
  const MainLayout = useMainLayout(known && !isNewPlayer);

  useEvent('q7-accounts', () => void invalidate(accountsQuery.queryKey));
  useEvent('q7-note', onSessionNote);

  useEffect(() => {
    if (productName) document.title = productName;
  }, [productName]);

  useLayoutEffect(() => {
    if (theme) showTheme(theme);
  }, [theme]);

  if (error) {
    return (
      <Window>
        <Page narrow>
          <ErrorPanel error={error} onRetry={refetch} />
        </Page>
      </Window>
    );
  }
  if (!settings || !language || !known || (!isNewPlayer && !MainLayout)) return null;

  // Texts are looked up while rendering, so a new language rebuilds everything.
  return (
    <Window key={language.code}>
      {isNewPlayer || !MainLayout ? <FirstRunScreen /> : <MainLayout />}
      <GlobalDialogs />
    </Window>
  );
}
