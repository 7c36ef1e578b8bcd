import { CircleAlert, CircleCheck, ExternalLink } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { api } from '../api/bridge';
import { useLanguage } from '../frame/useLanguage';
import { textOf } from '../i18n';
import { errorText } from '../i18n/errorText';
import { instanceTag } from '../stores/instances';
import { useStore } from '../stores/store';
import { Button, ErrorPanel, IconButton, Note, Page, Select } from '../ui';
import { ConfirmSheet } from './ConfirmSheet';
import { chooseInstance, desk, dismissStatus, startDesk } from './desk';
import { FRAME_SANDBOX, frameUrl } from './protocol';
import './tool.css';

async function start(frame: () => Window | null): Promise<void> {
  const session = await startDesk(frame);
  if (session) document.title = session.tool.title;
}

interface Look {
  theme: string;
  language: string;
}

/** The theme and language of the session, and again those of the settings whenever the window comes forward: it
 *  outlives a change of either in the main window. */
function useLook(session: Look | undefined): void {
  const [look, setLook] = useState<Look>();
  useEffect(() => {
    if (session) setLook({ theme: session.theme, language: session.language });
  }, [session]);
  useEffect(() => {
    const refresh = () =>
      void api.getSettings().then(
        ({ theme, language }) => setLook({ theme, language }),
        () => undefined,
      );
    window.addEventListener('focus', refresh);
    return () => window.removeEventListener('focus', refresh);
  }, []);
  const theme = look?.theme;
  useEffect(() => {
    if (theme) document.documentElement.dataset.theme = theme === 'light' ? 'light' : 'dark';
  }, [theme]);
  useLanguage(look?.language);
}

function Status() {
  const { status, offer } = useStore(desk);
  if (!status || offer) return null;
  const Icon = status.ok ? CircleCheck : CircleAlert;
  return (
    <div className="tool-status" role="status" data-ok={status.ok}>
      <Icon size={16} aria-hidden />
      <span className="grow">{status.text}</span>
      <Button variant="ghost" size="small" onClick={dismissStatus}>
        {textOf('act.dismiss')}
      </Button>
    </div>
  );
}

export function ToolPage() {
  const frame = useRef<HTMLIFrameElement>(null);
  const state = useStore(desk);
  useEffect(() => void start(() => frame.current?.contentWindow ?? null), []);
  useLook(state.session);

  if (state.failed) {
    // The message names what the window lacks, where the sentence of its code would only say that something is missing.
    return (
      <main className="tool-page">
        <Page narrow>
          <Note tone="bad" role="alert" title={textOf('err.title')}>
            <p className="selectable">{state.failed.message || errorText(state.failed)}</p>
          </Note>
        </Page>
      </main>
    );
  }
  const session = state.session;
  if (!session) return <main className="tool-page" />;
  const { tool } = session;
  const url = frameUrl(tool.embed_url || tool.url, session.domain);
  return (
    <main className="tool-page">
      <header className="tool-bar">
        <div className="stack tight grow">
          <h1 className="truncate">{tool.title}</h1>
          <span className="hint truncate">{textOf(state.canSave ? 'tool.canSave' : 'tool.noSaveYet')}</span>
        </div>
        <label className="tool-target">
          <span className="hint">{textOf('tool.saveTo')}</span>
          <Select value={state.instanceId ?? ''} onChange={(id) => void chooseInstance(id || undefined)}>
            {state.instances.length === 0 && <option value="">{textOf('disc.noInstance')}</option>}
            {state.instances.map((instance) => (
              <option key={instance.id} value={instance.id}>
                {instance.name} ({instanceTag(instance)})
              </option>
            ))}
          </Select>
        </label>
        <IconButton
          icon={ExternalLink}
          label={textOf('tool.openBrowser')}
          onClick={() => void api.openKvn({ url: tool.url }).catch(() => undefined)}
        />
      </header>
      {url ? (
        <iframe
          ref={frame}
          className="tool-frame"
          title={tool.title}
          src={url}
          sandbox={FRAME_SANDBOX}
          referrerPolicy="strict-origin-when-cross-origin"
          allow="clipboard-write"
        />
      ) : (
        <div className="tool-frame">
          <ErrorPanel error={{ code: 'unsupported', message: textOf('tool.badPage'), context: {} }} />
        </div>
      )}
      <Status />
      {state.offer && <ConfirmSheet offer={state.offer} />}
    </main>
  );
}
