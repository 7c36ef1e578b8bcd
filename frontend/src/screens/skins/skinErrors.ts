import { toErrorInfo } from '../../api/errors';
import type { ErrorInfo } from '../../api/generated';
import { optionalText, textOf } from '../../i18n';
import { errorText } from '../../i18n/errorText';
import { pushToast } from '../../stores/toasts';

/** The player's words for a refused picture or label, else those of any error. */
export function skinErrorText(error: ErrorInfo): string {
  const { reason } = error.context;
  return (reason && optionalText(`skins.err.${reason}`, error.context)) || errorText(error);
}

/** Tells of a wardrobe change that KVN ID or the launcher refused. */
export function toastServiceError(thrown: unknown): void {
  pushToast({ kind: 'bad', title: textOf('err.title'), body: skinErrorText(toErrorInfo(thrown)) });
}
