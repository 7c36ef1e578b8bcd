import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { buildDir, type Desktop, test } from '../../tests/e2e/rig';
import { runTool } from '../../tests/services/cache';
import type { Row } from './table';

interface Fixtures {
  /** Adds a line to the table. */
  report: (row: Row) => void;
  /** An empty folder on the disk of the build: the system's temporary one may be in memory. */
  scratch: string;
}

/** A benchmark can name these, and all that an outside test can: `launcher`, `services` and the rest. */
export const benchmark = test.extend<Fixtures>({
  report: async ({ task }, use) => {
    await use((row) => void (task.meta.rows ??= []).push(row));
  },

  scratch: async ({ task }, use) => {
    await mkdir(buildDir, { recursive: true });
    const folder = await mkdtemp(join(buildDir, `scratch-${task.id}-`));
    await use(folder);
    await rm(folder, { recursive: true });
  },
});

/**
 * Lets the web view of programs started later paint as it does on a player's machine, with the GPU: the test desktop
 * has it paint on the processor, which makes a start, an idle window and the memory of an open one differ from a
 * player's.
 */
export function paintAsOnAPlayersMachine(desktop: Desktop): void {
  desktop.env.WEBKIT_SKIA_ENABLE_CPU_RENDERING = undefined;
}

/** How many milliseconds `work` takes. */
export async function timed(work: () => Promise<unknown>): Promise<number> {
  const start = performance.now();
  await work();
  return performance.now() - start;
}

export function median(values: number[]): number {
  return values.toSorted((a, b) => a - b)[Math.floor(values.length / 2)]!;
}

/** The median of `runs` measurements, taken one after another. */
export async function medianOf(runs: number, measure: () => Promise<number>): Promise<number> {
  const values = [];
  while (values.length < runs) values.push(await measure());
  return median(values);
}

/** The median milliseconds of a short command that changes nothing, without the cost of starting it from here. */
export async function commandTime(...command: string[]): Promise<number> {
  const line = command.map((word) => `'${word.replaceAll("'", "'\\''")}'`).join(' ');
  const options = ['--shell=none', '--warmup=2', '--runs=9', '--style=none', '--export-json=/dev/stdout'];
  const { stdout } = await runTool('sh', ['-c', 'hyperfine "$@" | cat', 'sh', ...options, line]);
  return (JSON.parse(stdout) as { results: [{ median: number }] }).results[0].median * 1000;
}

/** The least that it takes to know whether any file below `folders` has changed. */
export function listingTime(...folders: string[]): Promise<number> {
  return commandTime('find', ...folders, '-printf', '%s %T@');
}

/** Runs bench/drivers/<name>.cpp, and reads the JSON that it prints. */
export async function runDriver<Result>(name: string, args: string[], env: NodeJS.ProcessEnv = {}): Promise<Result> {
  return JSON.parse((await runTool(join(buildDir, `bench-${name}`), args, { env })).stdout) as Result;
}
