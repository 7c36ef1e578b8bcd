// Starting and creating a hosted server: each is a job, which the list shows only once the job has begun.
import { api } from '../../../api/bridge';
import type { CreateSpec } from '../../../api/generated';
import { textOf } from '../../../i18n';
import { invalidate } from '../../../stores/queryClient';
import { startJob, track } from '../../../stores/tasks';
import { pushToast, toastFailure } from '../../../stores/toasts';

/**
 * How long after its command has answered a job has taken its server: a start has marked it starting, a creation has
 * made its folder. Read at once, the list would still show the server as it was.
 */
const START_SETTLES_MS = 1500;
const CREATE_SETTLES_MS = 2000;

async function rereadListIn(ms: number): Promise<void> {
  await new Promise((settled) => setTimeout(settled, ms));
  await invalidate(['hostList']);
}

/** Starts it again, with a toast should that fail too. */
export const retryStart = (id: string) => (): void => toastFailure(startServer(id), retryStart(id));

/** Settles once the list has been read again, so that Start stays busy until the list shows the server starting. */
export async function startServer(id: string): Promise<void> {
  track(await api.hostStart({ id }), retryStart(id));
  await rereadListIn(START_SETTLES_MS);
}

/** Settles once the job has been started; the list is read again later, after the dialog has gone. */
export async function createServer(spec: CreateSpec): Promise<void> {
  track(await api.hostCreate({ spec }), () => startJob(() => api.hostCreate({ spec })));
  pushToast({
    kind: 'ok',
    title: textOf('host.creating', { name: spec.name }),
    body: spec.software === 'spigot' ? textOf('host.spigotSlow') : undefined,
  });
  void rereadListIn(CREATE_SETTLES_MS);
}
