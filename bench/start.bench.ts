import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { buildDir, type Desktop, until } from '../tests/e2e/rig';
import { benchmark, median, paintAsOnAPlayersMachine } from './frame';

const rounds = 9;

/** The milliseconds from starting `program` until it prints `line`. */
async function timeUntil(desktop: Desktop, program: string, line: string): Promise<number> {
  const start = performance.now();
  const started = desktop.spawn([join(buildDir, program)]);
  while (!started.stderr.includes(line)) {
    if (started.exitCode !== undefined && started.exitCode !== 0) throw new Error(started.stderr);
    await sleep(2);
  }
  const milliseconds = performance.now() - start;

  started.signal('SIGTERM');
  await started.ended();
  await until('its web processes to end', () => !desktop.processes().some(({ name }) => name.startsWith('WebKit')));
  return milliseconds;
}

benchmark('start', async ({ desktop, report }) => {
  paintAsOnAPlayersMachine(desktop);
  const launcher = [];
  const bare = [];
  for (let round = 0; round < rounds; round++) {
    bare.push(await timeUntil(desktop, 'test-bare-window', 'first script ran'));
    launcher.push(await timeUntil(desktop, 'korvane-launcher', 'giao diện bấm được'));
  }
  report({
    what: 'start to ui_ready',
    measured: median(launcher),
    reference: median(bare),
    against: 'the first script of a bare WebKitGTK window',
    bar: 1.5,
  });
});
