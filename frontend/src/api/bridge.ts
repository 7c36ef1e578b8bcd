import { useEffect, useEffectEvent } from 'react';
import { CommandError, toErrorInfo } from './errors';
import type { Commands, Events } from './generated';

export type ArgsOf<Name extends keyof Commands> = Commands[Name]['args'];
export type ResultOf<Name extends keyof Commands> = Commands[Name]['result'];

/** Sends one request to the back end. Prefer `api`, which knows each command's arguments and result. */
export async function invoke<Result>(
  command: string,
  args: object | Uint8Array<ArrayBuffer> = {},
  headers: Record<string, string> = {},
): Promise<Result> {
  const raw = args instanceof Uint8Array;
  try {
    const response = await fetch(`ipc://localhost/${command}`, {
      method: 'POST',
      headers: { 'Content-Type': raw ? 'application/octet-stream' : 'application/json', ...headers },
      body: raw ? args : JSON.stringify(args),
    });
    const answer: unknown = await response.json();
    if (!response.ok) throw new CommandError(toErrorInfo(answer));
    return answer as Result;
  } catch (thrown) {
    throw new CommandError(toErrorInfo(thrown));
  }
}

type CamelCase<Name extends string> = Name extends `${infer Head}_${infer Tail}`
  ? `${Head}${Capitalize<CamelCase<Tail>>}`
  : Name;

type Method<Name extends keyof Commands> =
  Record<string, never> extends ArgsOf<Name>
    ? (args?: ArgsOf<Name>) => Promise<ResultOf<Name>>
    : (args: ArgsOf<Name>) => Promise<ResultOf<Name>>;

type Api = { readonly [Name in keyof Commands as CamelCase<Name>]: Method<Name> };

/** One method for each command of the back end: `set_settings` is `api.setSettings({ patch })`. */
export const api = new Proxy({} as Api, {
  get(_, method: string) {
    const command = method.replace(/[A-Z]/g, (capital) => `_${capital.toLowerCase()}`);
    return (args?: object) => invoke(command, args);
  },
});

/** Calls `handler` with the payload of each event of that name, until the returned function is called. */
export function listen<Name extends keyof Events>(name: Name, handler: (payload: Events[Name]) => void): () => void {
  const listener = (event: Event) => handler((event as CustomEvent<Events[Name]>).detail);
  window.addEventListener(name, listener);
  return () => window.removeEventListener(name, listener);
}

/** Listens for as long as the component is shown. */
export function useEvent<Name extends keyof Events>(name: Name, handler: (payload: Events[Name]) => void): void {
  const onEvent = useEffectEvent(handler);
  useEffect(() => listen(name, (payload) => onEvent(payload)), [name]);
}
