import { useQuery } from '@tanstack/react-query';
import { FolderOpen, Send } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { api } from '../../../api/bridge';
import type { ServerView } from '../../../api/generated';
import { textOf } from '../../../i18n';
import { invalidate } from '../../../stores/queryClient';
import { toastFailure } from '../../../stores/toasts';
import { Button, ErrorPanel, TextField, useAction } from '../../../ui';
import { hostStatusQuery } from './queries';

export function ServerConsole({ server }: { server: ServerView }) {
  const { id } = server;
  const status = useQuery(hostStatusQuery(id));
  const lines = status.data?.lines ?? [];
  const running = status.data?.running ?? server.running;
  const [line, setLine] = useState('');
  const box = useRef<HTMLPreElement>(null);
  const text = lines.join('\n');

  useEffect(() => {
    box.current?.scrollTo({ top: box.current.scrollHeight });
  }, [text]);

  const send = useAction(async () => {
    if (!line.trim()) return;
    await api.hostCommand({ id, line });
    setLine('');
    await invalidate(['hostStatus', id]);
  });

  return (
    <div className="stack">
      {/* The last lines stay; the next poll tries again by itself. */}
      {status.error && <ErrorPanel error={status.error} onRetry={() => void status.refetch()} compact />}
      <pre ref={box} className="host-console" tabIndex={0} aria-label={textOf('host.tab.console')}>
        {text || <span className="hint">{textOf('host.consoleEmpty')}</span>}
      </pre>
      {/* The dialog is a form already: Enter here sends the command, not the dialog. */}
      <div
        className="cluster host-command"
        onKeyDown={(event) => {
          if (event.key !== 'Enter') return;
          event.preventDefault();
          send.run();
        }}
      >
        <TextField
          value={line}
          placeholder={textOf('host.commandPh')}
          aria-label={textOf('host.commandPh')}
          disabled={!running}
          onChange={setLine}
        />
        <Button icon={Send} busy={send.busy} disabled={!running || !line.trim()} onClick={send.run}>
          {textOf('host.send')}
        </Button>
        <Button icon={FolderOpen} onClick={() => toastFailure(api.hostOpenDir({ id }))}>
          {textOf('host.openFolder')}
        </Button>
      </div>
      {send.error && <ErrorPanel error={send.error} compact />}
    </div>
  );
}
