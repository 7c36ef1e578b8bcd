import { expect, type Launcher } from '../tests/e2e/rig';
import { installInstance } from '../tests/e2e/rig/instances';
import type { LogBatch, TaskInfo } from '../frontend/src/api/generated';
import { benchmark, listingTime, medianOf } from './frame';

const assetCount = 4000;
const lineCount = 100_000;

/** Runs in the page: the milliseconds from the call of `play` to the news that the JVM has started. */
function timePlay(id: string): Promise<{ job: number; milliseconds: number }> {
  return new Promise((resolve, reject) => {
    const start = performance.now();
    addEventListener('q7-task', (event) => {
      const { id: job, state } = (event as CustomEvent<TaskInfo>).detail;
      if (state === 'playing') resolve({ job, milliseconds: performance.now() - start });
    });
    const headers = { 'Content-Type': 'application/json' };
    void fetch('ipc://localhost/play', { method: 'POST', headers, body: JSON.stringify({ id }) }).then(
      async (answer) => answer.ok || reject(new Error(await answer.text())),
    );
  });
}

/** Runs in the page: keeps calling the back end until `lastLine` has arrived, and keeps the longest wait. */
function watchAnswers(lastLine: string): void {
  let flooding = true;
  addEventListener('q7-log', (event) => {
    if ((event as CustomEvent<LogBatch>).detail.lines.some(({ text }) => text.endsWith(lastLine))) flooding = false;
  });
  void (async () => {
    let longest = 0;
    while (flooding) {
      const start = performance.now();
      const answer = await fetch('ipc://localhost/get_settings', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: '{}',
      });
      if (!answer.ok) throw new Error(await answer.text());
      await new Promise((resolve) => setTimeout(resolve));
      longest = Math.max(longest, performance.now() - start);
    }
    document.documentElement.dataset.longestWait = String(longest);
  })();
}

async function longestWait(launcher: Launcher): Promise<number> {
  const read = () => launcher.evaluate(() => document.documentElement.dataset.longestWait);
  await expect.poll(read, { interval: 1000 }).toBeTruthy();
  return Number(await read());
}

benchmark('play', async ({ stoppedLauncher, mojang, services, report }) => {
  const assets = Array.from({ length: assetCount }, (_, n) => [`minecraft/sounds/${n}.ogg`, `sound ${n}`] as const);
  mojang.addVersion({ id: 'large', assets: Object.fromEntries(assets) });
  const launcher = await stoppedLauncher.start();

  for (const loader of ['vanilla', 'fabric'] as const) {
    const instance = await installInstance(launcher, { name: loader, mc: 'large', loader });
    await launcher.job(await instance.launch('exit 0'), 'exited');
    services.forgetRequests();
    const measured = await medianOf(9, async () => {
      const { job, milliseconds } = await launcher.evaluate(timePlay, instance.id);
      await launcher.job(job, 'exited');
      return milliseconds;
    });
    expect(services.requests()).toEqual([]);
    report({
      what: `play to the JVM's start, ${loader}, ${assetCount} assets`,
      measured,
      reference: await listingTime(launcher.path('shared'), launcher.path('java'), instance.path()),
      against: 'find -printf',
      bar: 8,
    });
  }
});

benchmark('a talkative game', async ({ launcher, report }) => {
  const instance = await installInstance(launcher);
  await instance.play('title');
  await launcher.evaluate(watchAnswers, `Line ${lineCount} of ${lineCount}`);
  await instance.game.tell(`flood ${lineCount}`);
  report({
    what: `slowest answer of the window during ${lineCount} lines of log`,
    measured: await longestWait(launcher),
    reference: 100,
    against: 'a fixed limit',
  });
});
