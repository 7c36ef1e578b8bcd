import { optionalText, textOf } from '.';
import type { ErrorInfo } from '../api/generated';
import { joinLines } from './format';

/** One sentence for the player: the text of the error's reason if it has one, else of its code. */
export function errorText(error: ErrorInfo | null | undefined): string {
  if (!error) return textOf('err.other');
  const { reason, exit_code: exitCode = '' } = error.context;
  const params = { ...error.context, code: exitCode.replace(/^Some\((.*)\)$/, '$1') };
  return optionalText(`err.reason.${reason}`, params) ?? optionalText(`err.${error.code}`) ?? textOf('err.other');
}

/** The error as the back end put it, to be copied into a report. */
export function errorDetails({ code, message, context }: ErrorInfo): string {
  const entries = Object.entries(context).filter(([key]) => key !== 'reason');
  return joinLines(`[${code}] ${message}`, ...entries.map(([key, value]) => `${key}: ${value}`));
}
