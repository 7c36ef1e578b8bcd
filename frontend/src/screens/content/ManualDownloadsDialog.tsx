import { useQuery } from '@tanstack/react-query';
import { ExternalLink } from 'lucide-react';
import { useEffect, useState } from 'react';
import { api, useEvent } from '../../api/bridge';
import type { CfManualFile } from '../../api/generated';
import { textOf } from '../../i18n';
import { formatBytes, joinFacts } from '../../i18n/format';
import { manualDownloadsDialog, manualDownloadsQuery } from '../../stores/manualDownloads';
import { Notes } from '../../stores/notes';
import { invalidate } from '../../stores/queryClient';
import { useStore } from '../../stores/store';
import { isActive, useJobs } from '../../stores/tasks';
import { pushToast, toastFailure } from '../../stores/toasts';
import { Button, Dialog, ErrorPanel, Note, Row, Spinner, Tag, useAction } from '../../ui';

const close = () => manualDownloadsDialog.set(null);

function allDone(instance: string) {
  pushToast({ kind: 'ok', title: textOf('cfm.allDone') });
  void invalidate(['content', instance], ['instance', instance], ['cfmanual', instance]);
  close();
}

function Waiting({ instance, first }: { instance: string; first: CfManualFile[] }) {
  const [files, setFiles] = useState(first);
  const [watch, setWatch] = useState<number>();
  const [notFound, setNotFound] = useState(false);
  const job = useJobs().find(({ id }) => id === watch);
  const watching = job !== undefined && isActive(job);
  const timedOut = job !== undefined && new Notes(job.notes).has('cftimeout');

  useEffect(() => {
    toastFailure(api.cfManualWatch({ instance }).then(setWatch));
  }, [instance]);
  useEvent('q7-cf-manual', (event) => {
    if (event.instance !== instance) return;
    setFiles(event.remaining);
    event.adopted.forEach((name) => pushToast({ kind: 'ok', title: textOf('cfm.done', { name }) }));
    if (event.remaining.length === 0) allDone(instance);
  });

  const settle = (remaining: CfManualFile[]) => {
    if (remaining.length === 0) return allDone(instance);
    setNotFound(remaining.length === files.length);
    setFiles(remaining);
    void invalidate(['content', instance], ['cfmanual', instance]);
  };
  const choose = useAction(() => api.cfManualChoose({ instance }).then(settle));
  const scan = useAction(() => api.cfManualScan({ instance }).then(settle));
  const canAct = !watching || timedOut;

  const actions = (
    <>
      <Button onClick={close}>{textOf('cfm.later')}</Button>
      {canAct && (
        <>
          <Button busy={choose.busy} onClick={() => choose.run()}>
            {textOf('cfm.choose')}
          </Button>
          <Button variant="primary" busy={scan.busy} onClick={() => scan.run()}>
            {textOf('cfm.downloaded')}
          </Button>
        </>
      )}
    </>
  );
  return (
    <Dialog
      title={files.length > 1 ? textOf('cfm.titleN', { n: files.length }) : textOf('cfm.title')}
      subtitle={textOf('cfm.why')}
      actions={actions}
      onClose={close}
    >
      <div className="stack">
        {files.map((file) => (
          <Row
            key={file.fileId}
            title={file.projectName}
            tags={file.dependency && <Tag>{textOf('cfm.dep')}</Tag>}
            detail={joinFacts(file.fileName, formatBytes(file.size))}
          >
            <Button
              size="small"
              icon={ExternalLink}
              onClick={() => toastFailure(api.cfOpenPage({ url: file.downloadPageUrl }))}
            >
              {textOf('cfm.open')}
            </Button>
          </Row>
        ))}
        {watching && !timedOut && (
          <p className="cluster hint">
            <Spinner />
            {textOf('cfm.watching')}
          </p>
        )}
        {timedOut && <Note tone="warn">{textOf('cfm.timeout')}</Note>}
        {notFound && <Note tone="warn">{textOf('cfm.notFound')}</Note>}
        {(choose.error ?? scan.error) && (
          <ErrorPanel error={(choose.error ?? scan.error)!} onRetry={() => scan.run()} />
        )}
      </div>
    </Dialog>
  );
}

function ManualDownloads({ instance }: { instance: string }) {
  const list = useQuery({ ...manualDownloadsQuery(instance), staleTime: 0 });
  // What the cache held may be older than the install that opened the dialog.
  const none = list.data?.length === 0 && !list.isFetching;
  useEffect(() => {
    if (none) close();
  }, [none]);
  if (list.error) {
    return (
      <Dialog title={textOf('cfm.title')} onClose={close}>
        <ErrorPanel error={list.error} onRetry={() => void list.refetch()} />
      </Dialog>
    );
  }
  if (!list.data || list.isFetching) return null;
  return list.data.length > 0 ? <Waiting instance={instance} first={list.data} /> : null;
}

/** Files that only a browser may fetch; the job store opens it when an install leaves some. */
export function ManualDownloadsDialog() {
  const instance = useStore(manualDownloadsDialog);
  return instance ? <ManualDownloads key={instance} instance={instance} /> : null;
}
