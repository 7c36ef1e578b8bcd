import { closeSync, openSync, readdirSync, readFileSync, readSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { buildDir, type Desktop, expect, until } from '../tests/e2e/rig';
import { Tray } from '../tests/e2e/rig/tray';
import { runTool } from '../tests/services/cache';
import { benchmark, paintAsOnAPlayersMachine } from './frame';

const settleMs = 5000;
const quietMs = 20_000;

function read(pid: number, name: string): string {
  try {
    return readFileSync(`/proc/${pid}/${name}`, 'utf8');
  } catch {
    return '';
  }
}

/** The fields of /proc/PID/stat after the program's name, which may hold spaces; the first is the state. */
const statOf = (pid: number) =>
  read(pid, 'stat')
    .replace(/^.*\) /s, '')
    .split(' ');

/** `root` and every process below it. */
function treeOf(root: number): number[] {
  const parents = new Map<number, number>();
  for (const pid of readdirSync('/proc').map(Number).filter(Boolean)) parents.set(pid, Number(statOf(pid)[1]));
  const below = (pid: number): boolean => pid === root || (pid > 1 && below(parents.get(pid) ?? 0));
  return [...parents.keys()].filter(below);
}

/** Clock ticks spent by the tree, with those of its children that have ended. */
function ticksOf(root: number): number {
  const spent = (fields: string[]) => [11, 12, 13, 14].reduce((sum, field) => sum + Number(fields[field] ?? 0), 0);
  return treeOf(root).reduce((sum, pid) => sum + spent(statOf(pid)), 0);
}

const pageBytes = 4096;
const present = 1n << 63n;
const frameBits = (1n << 55n) - 1n;

/** The page frames that `pid` has in memory, from its page map: the kernel shows them to root alone. */
function framesOf(pid: number, into: Set<bigint>): void {
  const resident = /^([0-9a-f]+)-([0-9a-f]+) [^\n]*\n(?:(?![0-9a-f]+-)[^\n]*\n)*?Rss:\s+([1-9]\d*) kB/gm;
  let map: number;
  try {
    map = openSync(`/proc/${pid}/pagemap`, 'r');
  } catch {
    return;
  }
  try {
    for (const [, start, end] of read(pid, 'smaps').matchAll(resident)) {
      const first = parseInt(start!, 16) / pageBytes;
      const entries = Buffer.alloc((parseInt(end!, 16) / pageBytes - first) * 8);
      readSync(map, entries, 0, entries.length, first * 8);
      for (let at = 0; at < entries.length; at += 8) {
        const entry = entries.readBigUInt64LE(at);
        if (entry & present && entry & frameBits) into.add(entry & frameBits);
      }
    }
  } finally {
    closeSync(map);
  }
}

/** Mebibytes of proportional set size of the tree. */
function pssOf(root: number): number {
  const pss = (pid: number) => Number(/^Pss:\s+(\d+)/m.exec(read(pid, 'smaps_rollup'))?.[1] ?? 0);
  return treeOf(root).reduce((sum, pid) => sum + pss(pid), 0) / 1024;
}

/**
 * Mebibytes in memory for the tree, each page once however many of its processes map it; none without root. The
 * proportional size divides a library's pages among all processes on the machine that map them, so other programs
 * with the same web engine lower the open window's figure more than the tray's: on a busy machine the ratio grows.
 */
function residentOf(root: number): number {
  const frames = new Set<bigint>();
  for (const pid of treeOf(root)) framesOf(pid, frames);
  return (frames.size * pageBytes) / 2 ** 20;
}

interface Memory {
  pss: number;
  resident: number;
}

const memoryOf = (root: number): Memory => ({ pss: pssOf(root), resident: residentOf(root) });

/** The share of a core that a launcher started now takes, over a quiet window once it has settled. */
async function idleShare(desktop: Desktop): Promise<number> {
  const started = desktop.spawn([join(buildDir, 'korvane-launcher')]);
  await until('the window to be ready', () => started.stderr.includes('giao diện bấm được'));
  await sleep(settleMs);
  const tickHz = Number((await runTool('getconf', ['CLK_TCK'])).stdout);

  const before = ticksOf(started.pid);
  const start = performance.now();
  await sleep(quietMs);
  const percent = (((ticksOf(started.pid) - before) / tickHz) * 1000 * 100) / (performance.now() - start);
  expect(started.exitCode).toBeUndefined();
  started.signal('SIGTERM');
  await started.ended();
  return percent;
}

benchmark('idle', async ({ stoppedLauncher, desktop, report }) => {
  paintAsOnAPlayersMachine(desktop);
  const percent = (measured: number) => ({ measured, reference: 1, against: '1% of a core', unit: '%' });
  // The first start asks for the player's name, in a field that has the focus and a blinking caret.
  report({ what: 'idle after the first start', ...percent(await idleShare(desktop)) });

  const launcher = await stoppedLauncher.start();
  await launcher.invoke('set_nick', { nick: 'Steve' });
  await launcher.quit();
  report({ what: 'idle on the library', ...percent(await idleShare(desktop)) });
});

benchmark('tray', async ({ stoppedLauncher, desktop, report }) => {
  paintAsOnAPlayersMachine(desktop);
  await Tray.start(desktop);
  const launcher = await stoppedLauncher.start({ executable: join(buildDir, 'test-desktop-launcher') });
  await launcher.invoke('set_nick', { nick: 'Steve' });
  await launcher.reload();
  await launcher.sees('Korvane Launcher');
  await sleep(settleMs);
  const open = memoryOf(launcher.program.pid);

  // The page goes with the window, and the answer with it.
  const hide = (url: string) => void setTimeout(() => void fetch(url, { method: 'POST' }));
  await launcher.evaluate(hide, 'ipc://localhost/test_hide_to_tray').catch(() => undefined);
  await until('the web page to end', () => !desktop.processes().some(({ name }) => name === 'WebKitWebProces'));
  await sleep(settleMs);

  const tray = memoryOf(launcher.program.pid);
  const row = { against: 'with the window open', bar: 1 / 3, unit: 'MiB' };
  report({ what: 'memory in the tray (PSS)', measured: tray.pss, reference: open.pss, ...row });
  if (tray.resident > 0) {
    report({ what: 'memory in the tray (pages once)', measured: tray.resident, reference: open.resident, ...row });
  }
});
