import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { expect } from '../tests/e2e/rig';
import { benchmark, commandTime, runDriver } from './frame';

const logBytes = 4 * 1024 * 1024;

/** A modded game's log as players send them: mostly the game's chatter, now and then a path, a player or an
 *  address, then a crash. */
function gameLog(): string {
  const mods = ['sodium', 'lithium', 'iris', 'modmenu', 'cloth-config', 'fabric-api', 'jei', 'appleskin'];
  const chatter = (n: number) => {
    const mod = mods[n % mods.length]!;
    const time = `[${String(12 + (Math.floor(n / 36000) % 12)).padStart(2, '0')}:${String(Math.floor(n / 600) % 60).padStart(2, '0')}:${String(Math.floor(n / 10) % 60).padStart(2, '0')}]`;
    return [
      `${time} [Render thread/INFO]: Loaded ${(n * 7919) % 4000} recipes for ${mod}`,
      `${time} [Worker-Main-${n % 8}/WARN]: Missing texture ${mod}:block/part_${(n * 31) % 977} in model #${n}`,
      `${time} [Server thread/INFO]: Saving chunks for level 'ServerLevel[${n % 3 === 0 ? 'Secret Island' : 'Overworld'}]'/minecraft:overworld`,
      `\tat net.minecraft.class_${(n * 13) % 9000}.method_${(n * 17) % 20000}(class_${(n * 13) % 9000}.java:${n % 900}) ~[client-intermediary.jar:?]`,
      `${time} [Render thread/INFO]: Reloading ResourceManager: vanilla, fabric, ${mod} (${(n * 3) % 97} packs), took ${n % 1000} ms`,
    ][n % 5]!;
  };
  const private_ = [
    '[12:00:01] [Render thread/INFO]: Setting user: Quillfeather',
    '[12:00:02] [main/INFO]: Loading /home/quill/.local/share/korvane/instances/pack/minecraft/config/a.toml',
    '[12:00:04] [Server thread/INFO]: Quillfeather[/192.168.1.20:51234] logged in with entity id 42',
    '[12:00:05] [Render thread/INFO]: Connecting to play.hiddencove.net, 25565',
    '[12:00:06] [Render thread/INFO]: [CHAT] <Birchwood> see you at spawn',
  ];
  let log = '';
  for (let n = 0; log.length < logBytes - 200; n++) log += `${n % 40 === 0 ? private_[(n / 40) % 5]! : chatter(n)}\n`;
  return `${log}java.lang.OutOfMemoryError: Java heap space\n`;
}

benchmark('crash_log', async ({ desktop, report }) => {
  const file = join(desktop.path('tmp'), 'latest.log');
  await writeFile(file, gameLog());
  const { milliseconds, rule } = await runDriver<{ milliseconds: number; rule: string }>('crash_log', [file]);
  expect(rule).toBe('jvm.heap_oom');
  report({
    what: 'diagnosing and redacting a 4 MiB log',
    measured: milliseconds,
    reference: await commandTime('gzip', '-9', '-c', file),
    against: 'gzip -9',
    bar: 2,
  });
});
