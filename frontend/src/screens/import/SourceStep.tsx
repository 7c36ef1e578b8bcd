import { useQuery } from '@tanstack/react-query';
import { FileArchive, FolderOpen } from 'lucide-react';
import { useState } from 'react';
import { api } from '../../api/bridge';
import type { RegisteredSource } from '../../api/generated';
import { countText, textOf } from '../../i18n';
import { joinFacts } from '../../i18n/format';
import { track } from '../../stores/tasks';
import { toastFailure } from '../../stores/toasts';
import { Button, Dialog, ErrorPanel, Loading, Panel, Row, Spinner, Tag, useAction } from '../../ui';
import { detectedSourcesQuery } from './detected';

interface SourceProps {
  disabled: boolean;
  onChoose: (token: string) => void;
}

function FoundSource({ source, disabled, onChoose }: SourceProps & { source: RegisteredSource }) {
  const { kind, label, path, versions, token } = source;
  return (
    <Row
      role="group"
      aria-label={label}
      title={joinFacts(label, kind === 'prism' && textOf('imp.prism'))}
      tags={kind === 'minecraft' && <Tag>{countText('imp.versions', versions)}</Tag>}
      detail={<bdi>{path}</bdi>}
      tooltip={path}
    >
      <Button size="small" disabled={disabled} onClick={() => onChoose(token)}>
        {textOf('imp.choose')}
      </Button>
    </Row>
  );
}

function FoundSources(props: SourceProps) {
  // An earlier answer is never shown: its tokens may have been forgotten.
  const { data, error, isFetching, refetch } = useQuery(detectedSourcesQuery);
  if (isFetching) return <Loading text={textOf('imp.looking')} />;
  if (error) return <ErrorPanel compact error={error} onRetry={refetch} />;
  if (!data?.length) return <p className="hint">{textOf('imp.noneFound')}</p>;
  return data.map((source) => <FoundSource key={source.token} source={source} {...props} />);
}

/** Gives the token of an exported instance. A modpack needs no choices, so its install begins at once. */
async function pickFile(onInstalling?: () => void): Promise<string | undefined> {
  const pick = await api.importPickFile();
  if (pick?.kind !== 'mrpack') return pick?.token;
  track(pick.task, () => toastFailure(pickFile()));
  onInstalling?.();
  return undefined;
}

async function pickFolder(): Promise<string | undefined> {
  const pick = await api.importPickFolder();
  return pick?.kind === 'source' ? pick.token : undefined;
}

/** The button that failed may lie below a long list of instances. */
function reveal(element: HTMLElement | null): void {
  element?.scrollIntoView({ block: 'nearest' });
}

export function SourceStep({ onScan, onClose }: { onScan: (token: string) => Promise<void>; onClose: () => void }) {
  const [scanning, setScanning] = useState(false);
  const open = useAction(async (getToken: () => Promise<string | undefined>) => {
    const token = await getToken();
    if (token === undefined) return;
    setScanning(true);
    await onScan(token).finally(() => setScanning(false));
  });

  const elsewhere = [
    { title: textOf('imp.folder'), Icon: FolderOpen, pick: pickFolder },
    { title: textOf('imp.file'), Icon: FileArchive, pick: () => pickFile(onClose) },
  ];
  const actions = (
    <>
      <p className="import-foot hint" role="status">
        {scanning && <Spinner />}
        {textOf(scanning ? 'imp.scanning' : 'imp.cfPack')}
      </p>
      <Button onClick={onClose}>{textOf('act.cancel')}</Button>
    </>
  );
  return (
    <Dialog title={textOf('imp.title')} subtitle={textOf('imp.sub')} size="large" actions={actions} onClose={onClose}>
      {open.error && (
        <div ref={reveal}>
          <ErrorPanel error={open.error} />
        </div>
      )}
      <Panel title={textOf('imp.found')}>
        <FoundSources disabled={open.busy} onChoose={(token) => open.run(() => Promise.resolve(token))} />
      </Panel>
      <Panel title={textOf('imp.other')}>
        {elsewhere.map(({ title, Icon, pick }) => (
          <Row key={title} role="group" aria-label={title} picture={<Icon aria-hidden />} title={title}>
            <Button size="small" disabled={open.busy} onClick={() => open.run(pick)}>
              {textOf('imp.browse')}
            </Button>
          </Row>
        ))}
      </Panel>
    </Dialog>
  );
}
