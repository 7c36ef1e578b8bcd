import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { api } from '../../api/bridge';
import { CommandError } from '../../api/errors';
import type { ShareFetched } from '../../api/generated';
import { textOf } from '../../i18n';
import { invalidate } from '../../stores/queryClient';
import { useStore } from '../../stores/store';
import { track } from '../../stores/tasks';
import { toastError } from '../../stores/toasts';
import { Button, Dialog, ErrorPanel, Field, Note, Spinner, TextField, useAction } from '../../ui';
import { hostLabel, loaderLine, openShareReceive, shareReceiveDialog } from './share';
import './share.css';
import { ShareItems } from './ShareItems';

const MAX_NAME_CHARS = 64;
const close = () => shareReceiveDialog.set(null);

/** The refusals that a player can mend by typing again. */
const KNOWN_REFUSALS: Record<string, 'share.notFound' | 'share.badCode' | 'hub.unreachable'> = {
  shareNotFound: 'share.notFound',
  badCode: 'share.badCode',
  hubUnreachable: 'hub.unreachable',
};

function Found({ found, name, onName }: { found: ShareFetched; name: string; onName: (name: string) => void }) {
  const { manifest } = found;
  const { server, seed } = manifest;
  return (
    <div className="stack">
      <p>
        <strong>{manifest.name ?? found.code}</strong> · {loaderLine(manifest)}
      </p>
      <section className="share-section stack tight">
        <h3>{textOf('share.willInstall', { n: manifest.content.length })}</h3>
        <ShareItems items={manifest.content} />
      </section>
      {server && (
        <p>
          {textOf('share.recvServer', { name: server.name ?? server.host, host: hostLabel(server.host, server.port) })}
        </p>
      )}
      {seed && <p>{textOf('share.recvSeed', { seed })}</p>}
      <p className="hint">{textOf('share.recvNote')}</p>
      <Field label={textOf('share.newName')}>
        <TextField value={name} maxLength={MAX_NAME_CHARS} onChange={onName} />
      </Field>
    </div>
  );
}

function Lookup({ code }: { code: string }) {
  const [typed, setTyped] = useState(code);
  const [asked, setAsked] = useState(code.trim());
  const [name, setName] = useState<string>();
  const fetched = useQuery({
    queryKey: ['shareFetch', asked],
    queryFn: () => api.shareFetch({ code: asked }),
    enabled: asked !== '',
    retry: false,
  });
  const found = fetched.data;
  const chosenName = name ?? found?.suggestedName ?? '';
  const importShare = useAction(async () => {
    const job = await api.shareImport({ code: found!.code, name: chosenName });
    track(job, () => openShareReceive(found!.code));
    await invalidate(['instances']);
    close();
  }, toastError);
  const lookUp = () => {
    setName(undefined);
    setAsked(typed.trim());
  };
  const reason = fetched.error instanceof CommandError ? fetched.error.context.reason : undefined;
  const refusal = reason ? KNOWN_REFUSALS[reason] : undefined;
  const looking = fetched.isFetching;

  const actions = (
    <>
      <Button onClick={close}>{textOf('act.cancel')}</Button>
      <Button
        type="submit"
        variant="primary"
        busy={importShare.busy}
        disabled={!found || importShare.busy || chosenName.trim() === '' || typed.trim() !== asked}
      >
        {textOf('share.createInstance')}
      </Button>
    </>
  );
  return (
    <Dialog
      title={textOf('share.recvTitle')}
      subtitle={textOf('share.recvSub')}
      actions={actions}
      onClose={close}
      onSubmit={() => (typed.trim() !== asked ? lookUp() : void importShare.run())}
    >
      <div className="stack">
        <div className="cluster">
          <TextField
            className="grow"
            aria-label={textOf('share.codeField')}
            placeholder={textOf('share.codeField')}
            value={typed}
            autoFocus={code === ''}
            onChange={setTyped}
          />
          <Button disabled={typed.trim() === '' || looking} busy={looking} onClick={lookUp}>
            {textOf('share.lookup')}
          </Button>
        </div>
        {looking && !found && <Spinner />}
        {refusal && <Note tone="warn">{textOf(refusal)}</Note>}
        {fetched.error && !refusal && (
          <ErrorPanel error={fetched.error} onRetry={() => void fetched.refetch()} compact />
        )}
        {found && !looking && <Found found={found} name={chosenName} onName={setName} />}
      </div>
    </Dialog>
  );
}

/** Takes a friend's share code in as a new instance. */
export function ShareReceiveDialog() {
  const open = useStore(shareReceiveDialog);
  return open ? <Lookup key={open.code} code={open.code} /> : null;
}
