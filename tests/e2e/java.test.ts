import { existsSync } from 'node:fs';
import { readdir, readFile } from 'node:fs/promises';
import { Adoptium } from '../services/adoptium';
import { expect, isRunning, test } from './rig';
import { createInstance } from './rig/instances';

test("Adoptium's build serves the vendor choice and the automatic one, and a newer build waits for the game on the older", async ({
  stoppedLauncher,
  services,
  mojang,
}) => {
  // Mojang publishes no Java 16, so the automatic choice is Adoptium's too.
  const adoptium = await Adoptium.start(services, 16);
  mojang.addVersion({
    id: 'sixteen',
    document: { javaVersion: { component: 'java-runtime-alpha', majorVersion: 16 } },
  });
  const launcher = await stoppedLauncher.start();
  const first = await createInstance(launcher, { name: 'First', mc: 'sixteen' });
  await launcher.invoke('update_instance', { id: first.id, patch: { java: { kind: 'vendor', value: 'adoptium' } } });
  await launcher.job(await first.launch('exit 0'), 'exited');
  expect(adoptium.downloads()).toBe(1);

  await launcher.invoke('update_instance', { id: first.id, patch: { java: { kind: 'auto' } } });
  const older = await first.play('title');
  expect(adoptium.downloads()).toBe(1);
  expect(older.report.command[0]).toContain('/java/adoptium-16/bin/java');

  await adoptium.publish(2);
  const second = await createInstance(launcher, { name: 'Second', mc: 'sixteen' });
  await launcher.job(await second.launch('exit 0'), 'exited');
  expect(adoptium.downloads()).toBe(2);
  expect(await readdir(launcher.path('java/.replaced'))).toEqual(['adoptium-16.1']);
  await first.game.tell('stdout still here');
  await expect.poll(() => readFile(older.job.logFile!, 'utf8')).toContain('still here');
  expect(isRunning(older.report.pid)).toBe(true);

  // The game outlives the launcher: neither the next start nor the end of another game takes its Java away.
  await launcher.restart();
  await launcher.job(await second.launch('exit 0'), 'exited');
  expect(await readdir(launcher.path('java/.replaced'))).toEqual(['adoptium-16.1']);

  await first.game.tell('exit 0');
  await expect.poll(() => isRunning(older.report.pid)).toBe(false);
  await launcher.job(await second.launch('exit 0'), 'exited');
  expect(existsSync(launcher.path('java/.replaced'))).toBe(false);
});
