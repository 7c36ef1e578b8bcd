import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { buildDir, type Desktop, expect, until } from '../tests/e2e/rig';
import { Tray } from '../tests/e2e/rig/tray';
import { runTool } from '../tests/services/cache';
import { benchmark } from './frame';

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

/** Kibibytes of proportional set size of the tree. */
function pssOf(root: number): number {
  const pss = (pid: number) => Number(/^Pss:\s+(\d+)/m.exec(read(pid, 'smaps_rollup'))?.[1] ?? 0);
  return treeOf(root).reduce((sum, pid) => sum + pss(pid), 0);
}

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
  const percent = (measured: number) => ({ measured, reference: 1, against: '1% of a core', unit: '%' });
  // The first start asks for the player's name, in a field that has the focus and a blinking caret.
  report({ what: 'idle after the first start', ...percent(await idleShare(desktop)) });

  const launcher = await stoppedLauncher.start();
  await launcher.invoke('set_nick', { nick: 'Steve' });
  await launcher.quit();
  report({ what: 'idle on the library', ...percent(await idleShare(desktop)) });
});

benchmark('tray', async ({ stoppedLauncher, desktop, report }) => {
  await Tray.start(desktop);
  const launcher = await stoppedLauncher.start({ executable: join(buildDir, 'test-desktop-launcher') });
  await launcher.invoke('set_nick', { nick: 'Steve' });
  await launcher.reload();
  await launcher.sees('Korvane Launcher');
  await sleep(settleMs);
  const open = pssOf(launcher.program.pid);

  // The page goes with the window, and the answer with it.
  const hide = (url: string) => void setTimeout(() => void fetch(url, { method: 'POST' }));
  await launcher.evaluate(hide, 'ipc://localhost/test_hide_to_tray').catch(() => undefined);
  await until('the web page to end', () => !desktop.processes().some(({ name }) => name === 'WebKitWebProces'));
  await sleep(settleMs);

  report({
    what: 'memory in the tray (PSS)',
    measured: pssOf(launcher.program.pid) / 1024,
    reference: open / 1024,
    against: 'with the window open',
    bar: 1 / 3,
    unit: 'MiB',
  });
});
