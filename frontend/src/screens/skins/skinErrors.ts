import { toErrorInfo } from '../../api/errors';
import type { ErrorInfo } from '../../api/generated';
import { optionalText, textOf } from '../../i18n';
import { errorText } from '../../i18n/errorText';
import { formatDate } from '../../i18n/format';
import { pushToast } from '../../stores/toasts';

/**
 * The player's words for a picture, label or name that the launcher or KVN ID refused, else those of any error.
 * `canRenameAt` (seconds) is when the account's name may change again, where the caller knows it.
 */
export function skinErrorText(error: ErrorInfo, canRenameAt?: number): string {
  const { context } = error;
  const reason = context.reason ?? (context.status === '429' ? 'rate_limited' : undefined);
  if (reason === 'rate_limited' && context.retryAfter) return textOf('err.reason.rate_limited', context);
  if (reason === 'name_cooldown' && canRenameAt)
    return textOf('skins.err.name_cooldown', { date: formatDate(canRenameAt * 1000) });
  if (reason === 'name_cooldown') return textOf('skins.renameEvery');
  return (reason && optionalText(`skins.err.${reason}`, context)) || errorText(error);
}

/** Tells of a wardrobe change that KVN ID or the launcher refused. */
export function toastServiceError(thrown: unknown, canRenameAt?: number): void {
  pushToast({ kind: 'bad', title: textOf('err.title'), body: skinErrorText(toErrorInfo(thrown), canRenameAt) });
}
