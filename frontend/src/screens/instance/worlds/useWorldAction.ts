import { useIsMutating, useMutation } from '@tanstack/react-query';
import { invalidate } from '../../../stores/queryClient';
import { pushToast, toastError } from '../../../stores/toasts';

/** A button's work on an instance's worlds, which answers with its good news. One runs at a time: the rest wait. */
export function useWorldAction(id: string, work: () => Promise<string>) {
  const mutationKey = ['worlds', id];
  const { mutate, isPending } = useMutation({
    mutationKey,
    mutationFn: work,
    onSuccess: (title) => pushToast({ kind: 'ok', title }),
    onError: (error) => toastError(error),
    onSettled: () => invalidate(['worlds', id]),
  });
  return { run: () => mutate(), busy: isPending, blocked: useIsMutating({ mutationKey }) > 0 };
}
