import { useQuery } from '@tanstack/react-query';
import { useEffect } from 'react';
import { api, listen } from '../api/bridge';
import type { UpdateStatus } from '../api/generated';
import { textOf } from '../i18n';
import { queryClient } from './queryClient';
import { startJob } from './tasks';
import { pushToast } from './toasts';

const KEY = ['appUpdate'];

/** The last update check's answer, from this start's automatic check or a later one by hand. */
export function useAppUpdate(): UpdateStatus | null | undefined {
  useEffect(() => listen('q7-app-update', (status) => queryClient.setQueryData(KEY, status)), []);
  return useQuery({ queryKey: KEY, queryFn: () => api.lastAppUpdate({}), staleTime: Infinity }).data;
}

export async function checkAppUpdate(): Promise<UpdateStatus> {
  const status = await api.checkAppUpdate({});
  queryClient.setQueryData(KEY, status);
  return status;
}

/** The state of a check in the player's words; a failure's own text, in English, is in `error` and the log. */
export function updateStateText({ state, latest, current, rollout }: UpdateStatus): string {
  return textOf(`upd.state.${state}` as 'upd.state.error', { v: latest, cur: current, rollout: rollout ?? 0 });
}

/** Installs what the last check offered; a failed install checks again before its retry. */
export function installAppUpdate(): void {
  startJob(
    () => api.installAppUpdate({}),
    () => void updateNow(),
  );
}

/** Checks, and installs the update when there is one. */
export async function updateNow(): Promise<void> {
  const status = await checkAppUpdate();
  if (status.state === 'available') {
    installAppUpdate();
  } else {
    pushToast({ kind: 'warn', title: textOf('rep.updateNone'), body: updateStateText(status) });
  }
}
