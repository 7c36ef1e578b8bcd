import type { ErrorInfo } from '../../api/generated';
import { optionalText } from '../../i18n';
import { errorText } from '../../i18n/errorText';

/** The player's words for a refused picture or label, else those of any error. */
export function skinErrorText(error: ErrorInfo): string {
  const { reason } = error.context;
  return (reason && optionalText(`skins.err.${reason}`, error.context)) || errorText(error);
}
