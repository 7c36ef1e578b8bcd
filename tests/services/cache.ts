import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, rename, rm } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';

export const projectDir = resolve(import.meta.dirname, '../..');
const cacheDir = join(projectDir, 'build/test-cache');

/** Runs a tool to its end; rejects when it fails. */
export const runTool = promisify(execFile);

const folders = new Map<string, Promise<string>>();

/** A folder that `fill` makes once for all test runs. `name` must change whenever its content would. */
export function cachedDir(name: string, fill: (dir: string) => Promise<unknown>): Promise<string> {
  const folder = folders.get(name) ?? makeOnce(join(cacheDir, name), fill);
  folders.set(name, folder);
  return folder;
}

async function makeOnce(dir: string, fill: (dir: string) => Promise<unknown>): Promise<string> {
  if (existsSync(dir)) return dir;
  await mkdir(cacheDir, { recursive: true });
  const draft = await mkdtemp(`${dir}.`);
  try {
    await fill(draft);
    await rename(draft, dir);
  } catch (error) {
    await rm(draft, { recursive: true });
    const anotherWorkerWon = existsSync(dir);
    if (!anotherWorkerWon) throw error;
  }
  return dir;
}
