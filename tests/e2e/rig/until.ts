import { setTimeout as sleep } from 'node:timers/promises';

/** Only ends a wait that hangs. `KVN_PATIENCE_S=5` shortens it while a test is being written. */
export const patience = 1000 * Number(process.env.KVN_PATIENCE_S ?? 90);

/** Thrown by a probe for which further waiting is pointless. */
export class Hopeless extends Error {}

type Truthy<Value> = Exclude<Value, false | '' | 0 | null | undefined>;

/** Asks `probe` until it gives something truthy, and gives that. What it throws counts as "not yet". */
export async function until<Value>(what: string, probe: () => Value | Promise<Value>): Promise<Truthy<Value>> {
  const deadline = Date.now() + patience;
  let cause: unknown;
  do {
    try {
      const value = await probe();
      if (value) return value as Truthy<Value>;
      cause = undefined;
    } catch (error) {
      if (error instanceof Hopeless) throw error;
      cause = error;
    }
    await sleep(30);
  } while (Date.now() < deadline);
  throw new Error(`Gave up waiting for ${what}${cause instanceof Error ? `: ${cause.message}` : ''}`);
}
