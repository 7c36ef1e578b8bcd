import { readdirSync, readFileSync } from 'node:fs';
import { mkdir, readdir, writeFile } from 'node:fs/promises';
import type { Launcher } from './rig';
import type { Order } from '../game/game';
import type { Content } from '../services/formats';
import { expect, isRunning, modJar, test, until, zip } from './rig';
import { createInstance, type Instance } from './rig/instances';
import { memoryGrowth } from './rig/memory';

// A short watch after the title screen keeps each round of the stand-in game quick.
const quickRounds = { env: { Q7_BISECT_WATCH_MS: '300', Q7_GAME_OFFSCREEN: '1' } };

const letters = (count: number) => Array.from({ length: count }, (_, i) => String.fromCharCode(97 + i));

/** Mods a.jar, b.jar, … with the given orders for some of them. */
async function withMods(launcher: Launcher, count: number, orders: Record<string, Order[]> = {}): Promise<Instance> {
  const instance = await createInstance(launcher, { loader: 'fabric' });
  await launcher.job(await launcher.invoke('install_instance', { id: instance.id }));
  await mkdir(instance.path('mods'), { recursive: true });
  for (const id of letters(count)) {
    await writeFile(instance.path('mods', `${id}.jar`), modJar({ id, name: `Mod ${id}`, orders: orders[id] }));
  }
  return instance;
}

/** The Java processes whose command line names the instance's game folder. */
function gamesOf(instance: Instance): number[] {
  return readdirSync('/proc')
    .map(Number)
    .filter((pid) => {
      try {
        return readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(instance.path()) && isRunning(pid);
      } catch {
        return false;
      }
    });
}

const modNames = async (instance: Instance) => (await readdir(instance.path('mods'))).sort();

const endRecordSize = 22;

/**
 * `files` zipped, with an end record that counts only the first `counted` of them (the directory records of the rest
 * follow what it counts) and a comment of `copies` copies of that record, each changed by `change`, which is told the
 * copy's number and where each directory record begins.
 */
function quotingJar(
  files: Record<string, Content>,
  counted: number,
  copies: number,
  change: (quote: Buffer, copy: number, records: number[]) => void,
): Buffer {
  const jar = zip(files);
  const end = jar.subarray(jar.length - endRecordSize);
  const records = [end.readUInt32LE(16)];
  for (let n = 0, count = Object.keys(files).length; n < count; n++) {
    const at = records[n]!;
    records.push(at + 46 + jar.readUInt16LE(at + 28) + jar.readUInt16LE(at + 30) + jar.readUInt16LE(at + 32));
  }
  end.writeUInt16LE(counted, 8);
  end.writeUInt16LE(counted, 10);
  end.writeUInt32LE(records[counted]! - records[0]!, 12);
  const quotes = Array.from({ length: copies }, (_, copy) => {
    const quote = Buffer.from(end);
    change(quote, copy, records);
    return quote;
  });
  end.writeUInt16LE(copies * endRecordSize, 20);
  return Buffer.concat([jar, ...quotes]);
}

test('the bisect finds the one mod that crashes, and a pair that crashes only together', async ({
  stoppedLauncher,
}) => {
  const launcher = await stoppedLauncher.start(quickRounds);
  const instance = await withMods(launcher, 16, { k: ['crash Boom'] });
  const before = await modNames(instance);

  const estimate = await launcher.invoke('bisect_estimate', { id: instance.id });
  expect(estimate).toMatchObject({ mods: 16, candidates: 16, rounds: 7 });
  // No rule knows the crash, so the failed start offers the search, and the instance screen starts it.
  const { error } = await launcher.job(await instance.launch(), 'failed');
  expect(error?.context).toMatchObject({ bisect: 'auto' });
  await launcher.reload();
  await launcher.click('Survival');
  await launcher.sees('Find the broken mod in about 7 starts');
  await launcher.screenshotThemes('bisect-offer');
  // The crash panel below leaves the search to the offer, so that it is not asked twice.
  expect(await launcher.texts({ role: 'button', name: 'Find the broken mod' })).toHaveLength(1);
  await launcher.click({ name: 'Find the broken mod', role: 'button' });
  const search = await until('the search', async () =>
    (await launcher.invoke('list_tasks')).find(({ kind }) => kind === 'bisect'),
  );
  const { notes } = await launcher.job(search.id);
  expect(notes).toEqual(['bisect:found', 'culprit:Mod k', 'rounds:6']);
  expect(await modNames(instance)).toEqual(before);
  const { report, running } = await launcher.invoke('bisect_status', { id: instance.id });
  expect(running).toBeNull();
  expect(report).toMatchObject({ outcome: 'found', totalMods: 16, rounds: 6, restoredIdentical: true });
  expect(report?.culprits).toEqual([{ file: 'k.jar', name: 'Mod k', ids: ['k'] }]);
  expect(report?.log.map(({ info }) => info.phase)).toEqual([
    'verify',
    'baseline',
    'search',
    'search',
    'search',
    'search',
  ]);

  await launcher.sees('Mod k breaks the game');
  await launcher.screenshotThemes('bisect-panel');
  await launcher.click('Turn off');
  await launcher.seesNo('Mod k breaks the game');
  expect(await modNames(instance)).toContain('k.jar.disabled');
  expect(await launcher.invoke('bisect_status', { id: instance.id })).toMatchObject({ report: null });

  // c and e crash only together.
  const pair = await withMods(launcher, 6, { c: ['with e crash Clash'] });
  const together = await launcher.job(await launcher.invoke('bisect_start', { id: pair.id }));
  expect(together.notes.slice(0, 3)).toEqual(['bisect:found', 'culprit:Mod c', 'culprit:Mod e']);
  expect(gamesOf(pair)).toEqual([]);
});

test('a cancelled bisect leaves no game running, and a killed launcher gets the mods back', async ({
  stoppedLauncher,
}) => {
  const launcher = await stoppedLauncher.start(quickRounds);
  const instance = await withMods(launcher, 4, { b: ['sleep 600000'] });
  const before = await modNames(instance);

  const job = await launcher.invoke('bisect_start', { id: instance.id });
  const second = await launcher.rejection('bisect_start', { id: instance.id });
  expect(second).toMatchObject({ context: { reason: 'busy' } });
  await until('the first game', () => gamesOf(instance).length > 0);
  await launcher.click('Survival');
  await launcher.sees('Checking that the crash happens with all 4 mods');
  await launcher.screenshotThemes('bisect-running');
  // The play bar and the list of jobs tell the search's start, not a stage of an install.
  await launcher.sees({ text: /^Start 1 of about \d+$/, within: { css: '.bar-progress' } });
  await launcher.click({ css: '.bar-progress' });
  await launcher.sees({ text: /^Start 1 of about \d+$/, within: { css: '.downloads' } });
  await launcher.screenshotThemes('bisect-downloads');
  await launcher.press('Escape');
  await launcher.click('Stop searching');
  expect((await launcher.job(job)).notes[0]).toBe('bisect:cancelled');
  expect(gamesOf(instance)).toEqual([]);
  expect(await modNames(instance)).toEqual(before);
  expect(await launcher.invoke('bisect_status', { id: instance.id })).toMatchObject({
    report: { outcome: 'cancelled' },
  });
  await expect(launcher.rejection('bisect_cancel', { id: instance.id })).resolves.toMatchObject({ code: 'notFound' });

  // Now b crashes at once, and the baseline round runs with every mod switched off, watched for long enough that
  // the launcher is surely killed inside it.
  await writeFile(instance.path('mods', 'b.jar'), modJar({ id: 'b', orders: ['crash Boom'] }));
  await launcher.restart({ env: { ...quickRounds.env, Q7_BISECT_WATCH_MS: '600000' } });
  await launcher.invoke('bisect_start', { id: instance.id });
  await launcher.event('q7-bisect', ({ round }) => round === 2);
  await until('the mods switched off', async () =>
    (await modNames(instance)).every((name) => name.endsWith('.disabled')),
  );
  await launcher.kill();
  for (const pid of gamesOf(instance)) process.kill(pid, 'SIGKILL');

  await launcher.start(quickRounds);
  await until('the mods back', async () => JSON.stringify(await modNames(instance)) === JSON.stringify(before));
});

test('jars whose comment quotes their end record hundreds of times are read in flat memory', async ({ launcher }) => {
  const instance = await createInstance(launcher);
  await mkdir(instance.path('mods'), { recursive: true });
  // Entries that look alike to the directory, so that each quote names a directory that matches the one read: copies
  // marked for disk 1, and copies that each name it one record further on and count one entry fewer on this disk.
  const empty = Object.fromEntries(Array.from({ length: 65_534 }, (_, n) => [`e${n}`, '']));
  const needsWindows = { schemaVersion: 1, id: 'disks', depends: { windows: '*' } };
  const onDiskOne = quotingJar({ 'fabric.mod.json': needsWindows, ...empty }, 65_535, 600, (quote) =>
    quote.writeUInt16LE(1, 4),
  );
  const windows = JSON.stringify({ schemaVersion: 1, id: 'windows' });
  const alike = Object.fromEntries(
    Array.from({ length: 65_200 }, (_, n) => [n === 0 ? 'fabric.mod.json' : `e${n}`, windows]),
  );
  const furtherOn = quotingJar(alike, 65_000, 200, (quote, copy, records) => {
    quote.writeUInt16LE(64_999, 8);
    quote.writeUInt32LE(records[copy + 1]!, 16);
  });
  await writeFile(instance.path('mods', 'disks.jar'), onDiskOne);
  await writeFile(instance.path('mods', 'windows.jar'), furtherOn);

  const growth = await memoryGrowth(launcher.program.pid, async () => {
    // Only where both jars are read does the one need the other, which leaves one candidate.
    expect(await launcher.invoke('bisect_estimate', { id: instance.id })).toMatchObject({ mods: 2, candidates: 1 });
  });
  console.info(`reading the two jars took the launcher's memory ${Math.round(growth / 2 ** 20)} MiB higher`);
  expect(growth).toBeLessThan(256 << 20);
});
