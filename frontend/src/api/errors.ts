import type { ErrorInfo } from './generated';

/** What a refused command throws: the back end's error, with a stack. */
export class CommandError extends Error implements ErrorInfo {
  readonly code: ErrorInfo['code'];
  readonly context: ErrorInfo['context'];

  constructor({ code, message, context }: ErrorInfo) {
    super(message);
    this.code = code;
    this.context = context;
  }
}

function isErrorInfo(value: unknown): value is ErrorInfo {
  return typeof value === 'object' && value !== null && 'code' in value && 'message' in value && 'context' in value;
}

/** Gives anything that was thrown the shape of the back end's errors. */
export function toErrorInfo(thrown: unknown): ErrorInfo {
  if (isErrorInfo(thrown)) return thrown;
  return { code: 'other', message: thrown instanceof Error ? thrown.message : String(thrown), context: {} };
}

/** Lets a call run whose failure is of no consequence to the player. */
export function ignoreFailure(call: Promise<unknown>): void {
  call.catch(() => undefined);
}
