// The back end as the page's tests stand it in: each command answers from a script, and every call is kept.
import { vi } from 'vitest';
import type { ErrorInfo } from '../../frontend/src/api/generated';

/** An answer that the command refuses with. */
export class Refusal {
  constructor(readonly error: ErrorInfo) {}
}

export const refusal = (reason: string): Refusal =>
  new Refusal({ code: 'network', message: reason, context: { reason } });

export interface FakeBackEnd {
  /** The command answers these in turn, and the last one from then on. Unscripted commands answer null. */
  answer: (command: string, ...answers: unknown[]) => void;
  /** The commands sent, in order, with their arguments. */
  sent: { command: string; args: unknown }[];
  count: (command: string) => number;
}

/** Puts a fake in the place of the bridge's transport for the rest of the test. */
export function fakeBackEnd(): FakeBackEnd {
  const scripts = new Map<string, unknown[]>();
  const sent: FakeBackEnd['sent'] = [];
  vi.stubGlobal('fetch', (url: string, init?: RequestInit) => {
    const command = url.replace('ipc://localhost/', '');
    sent.push({ command, args: typeof init?.body === 'string' ? JSON.parse(init.body) : {} });
    const script = scripts.get(command) ?? [];
    const next = script.length > 1 ? script.shift() : script[0];
    return Promise.resolve(
      next instanceof Refusal ? Response.json(next.error, { status: 400 }) : Response.json(next ?? null),
    );
  });
  return {
    answer: (command, ...answers) => scripts.set(command, answers),
    sent,
    count: (command) => sent.filter((call) => call.command === command).length,
  };
}
