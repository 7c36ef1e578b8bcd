import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { api } from '../../api/bridge';
import type { InstanceView, ShareCreateResult, SharePreview } from '../../api/generated';
import { countText, textOf } from '../../i18n';
import { pushToast, toastError } from '../../stores/toasts';
import {
  Button,
  Checkbox,
  Dialog,
  Disclosure,
  ErrorPanel,
  Field,
  Loaded,
  Note,
  Select,
  TextField,
  useAction,
} from '../../ui';
import { loaderLine } from './share';
import './share.css';
import { ShareItems } from './ShareItems';

const DEFAULT_EXPIRY_DAYS = 90;

interface Choice {
  server: number | null;
  world: string | null;
}

function Choices({
  preview,
  choice,
  onChange,
}: {
  preview: SharePreview;
  choice: Choice;
  onChange: (next: Choice) => void;
}) {
  const servers = preview.servers.filter(({ ok }) => ok);
  const worlds = preview.worlds.filter(({ seed }) => seed !== null);
  const [firstServer] = servers;
  const [firstWorld] = worlds;
  return (
    <div className="stack tight">
      {firstServer ? (
        <>
          <Checkbox
            checked={choice.server !== null}
            onChange={(on) => onChange({ ...choice, server: on ? firstServer.index : null })}
          >
            {textOf('share.withServer')}
          </Checkbox>
          {choice.server !== null && (
            <Select value={String(choice.server)} onChange={(index) => onChange({ ...choice, server: Number(index) })}>
              {servers.map(({ index, name, ip }) => (
                <option key={index} value={index}>{`${name} (${ip})`}</option>
              ))}
            </Select>
          )}
        </>
      ) : (
        <p className="hint">{textOf('share.noServers')}</p>
      )}
      {firstWorld ? (
        <>
          <Checkbox
            checked={choice.world !== null}
            onChange={(on) => onChange({ ...choice, world: on ? firstWorld.dir : null })}
          >
            {textOf('share.withSeed')}
          </Checkbox>
          {choice.world !== null && (
            <Select value={choice.world} onChange={(dir) => onChange({ ...choice, world: dir })}>
              {worlds.map(({ dir, name, seed }) => (
                <option key={dir} value={dir}>{`${name} — ${seed}`}</option>
              ))}
            </Select>
          )}
          <p className="hint">{textOf('share.seedNote')}</p>
        </>
      ) : (
        <p className="hint">{textOf('share.noWorlds')}</p>
      )}
    </div>
  );
}

function Contents({ preview }: { preview: SharePreview }) {
  const { manifest, unshareable, bytes } = preview;
  return (
    <>
      <section className="share-section stack tight">
        <h3>{textOf('share.willShare', { n: manifest.content.length })}</h3>
        <ShareItems items={manifest.content} />
      </section>
      {unshareable.length > 0 && (
        <section className="share-section stack tight">
          <h3>{textOf('share.cantShare', { n: unshareable.length })}</h3>
          <ul className="share-items">
            {unshareable.map(({ file, name, reason }) => (
              <li key={file}>
                <span className="truncate grow">{name}</span>
                <span className="hint">{textOf(`share.why.${reason}` as 'share.why.kind')}</span>
              </li>
            ))}
          </ul>
        </section>
      )}
      <Disclosure className="hint" summary={textOf('share.exact', { n: bytes })}>
        <pre className="share-json">{JSON.stringify(manifest, null, 2)}</pre>
      </Disclosure>
    </>
  );
}

function copy(text: string, what: string) {
  navigator.clipboard.writeText(text).then(
    () => pushToast({ kind: 'ok', title: textOf('share.copied', { what }) }),
    (error: unknown) => toastError(error),
  );
}

function Made({ made, name, onClose }: { made: ShareCreateResult; name: string; onClose: () => void }) {
  const { code, link } = made;
  const stop = useAction(async () => {
    const stopped = await api.shareDelete({ code });
    if (stopped) {
      pushToast({ kind: 'ok', title: textOf('share.stopped', { code }) });
      onClose();
    } else {
      pushToast({ kind: 'warn', title: textOf('share.notStopped', { code }) });
    }
  });
  const actions = (
    <>
      <Button variant="danger" busy={stop.busy} onClick={() => void stop.run()}>
        {textOf('share.stop')}
      </Button>
      <Button variant="primary" onClick={onClose}>
        {textOf('act.close')}
      </Button>
    </>
  );
  return (
    <Dialog
      title={textOf('share.madeTitle')}
      subtitle={textOf('share.madeSub', { name })}
      actions={actions}
      onClose={onClose}
    >
      <div className="stack">
        <div className="cluster">
          <span className="share-code grow" aria-label={textOf('share.codeLabel')}>
            {code}
          </span>
          <Button onClick={() => copy(code, textOf('share.codeLabel'))}>{textOf('share.copyCode')}</Button>
        </div>
        <Field label={textOf('share.linkLabel')}>
          <div className="cluster">
            <TextField className="grow" value={link} readOnly onFocus={(event) => event.currentTarget.select()} />
            <Button onClick={() => copy(link, textOf('share.linkLabel'))}>{textOf('share.copyLink')}</Button>
          </div>
        </Field>
        <p>{textOf('share.howToUse')}</p>
        <p className="hint">{textOf('share.expires', { days: made.expiresAfterIdleDays || DEFAULT_EXPIRY_DAYS })}</p>
        {stop.error && <ErrorPanel error={stop.error} compact />}
      </div>
    </Dialog>
  );
}

/** What a share of the instance would hold, and making its code. */
export function ShareDialog({ instance, onClose }: { instance: InstanceView; onClose: () => void }) {
  const { id, name } = instance;
  const [choice, setChoice] = useState<Choice>({ server: null, world: null });
  const [made, setMade] = useState<ShareCreateResult>();
  const preview = useQuery({
    queryKey: ['sharePreview', id, choice.server, choice.world],
    queryFn: () => api.sharePreview({ id, ...choice }),
    retry: false,
    placeholderData: (previous) => previous,
  });
  const create = useAction(async () => setMade(await api.shareCreate({ id, ...choice })));
  if (made) return <Made made={made} name={name} onClose={onClose} />;

  const actions = (
    <>
      <Button onClick={onClose}>{textOf('act.cancel')}</Button>
      <Button type="submit" variant="primary" busy={create.busy} disabled={!preview.data || create.busy}>
        {textOf('share.create')}
      </Button>
    </>
  );
  return (
    <Dialog
      title={textOf('share.title', { name })}
      subtitle={textOf('share.sub')}
      actions={actions}
      onClose={onClose}
      onSubmit={() => void create.run()}
    >
      <Loaded query={preview}>
        {(shown) => (
          <div className="stack">
            <p>
              {loaderLine(shown.manifest)} · {countText('share.nItems', shown.manifest.content.length)}
            </p>
            <Choices preview={shown} choice={choice} onChange={setChoice} />
            <Contents preview={shown} />
            {create.error &&
              (create.error.context.reason === 'hubUnreachable' ? (
                <Note tone="warn">{textOf('hub.unreachable')}</Note>
              ) : (
                <ErrorPanel error={create.error} compact />
              ))}
          </div>
        )}
      </Loaded>
    </Dialog>
  );
}
