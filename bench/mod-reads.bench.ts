import { randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { mkdir, readdir, stat, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { expect, until, zip } from '../tests/e2e/rig';
import { createInstance } from '../tests/e2e/rig/instances';
import type { Content } from '../tests/services/formats';
import { benchmark } from './frame';

const jarCount = 40;

/** A class file's worth of bytes: much of a real one is names, which pack well; the code does not. */
function classLike(pkg: string, n: number): Buffer {
  const names = Array.from({ length: 12 }, (_, k) => `L${pkg}/Part${(n * 7 + k) % 97};`).join('');
  return Buffer.concat([
    Buffer.from([0xca, 0xfe, 0xba, 0xbe]),
    Buffer.from(names),
    randomBytes(400 + ((n * 131) % 1200)),
  ]);
}

/** A mod as one is laid out: its metadata, some thousands of classes and a few textures, 2 to 6 MB deflated. */
function realSizedJar(mod: number): Buffer {
  const id = `mod${mod}`;
  const pkg = `com/example/${id}`;
  const files: Record<string, Content> = {
    'META-INF/MANIFEST.MF': 'Manifest-Version: 1.0\r\nImplementation-Version: 1.0.0\r\n',
  };
  if (mod % 3 === 2) {
    files['META-INF/mods.toml'] = `modLoader="javafml"\n[[mods]]\nmodId="${id}"\nversion="1.0.0"\n`;
  } else {
    files['fabric.mod.json'] = { schemaVersion: 1, id, version: '1.0.0', depends: { minecraft: '*' } };
  }
  const classes = 1500 + (mod % 5) * 800;
  for (let n = 0; n < classes; n++) files[`${pkg}/part${n % 40}/Part${n}.class`] = classLike(pkg, n);
  for (let n = 0; n < 40; n++) files[`assets/${id}/textures/block/t${n}.png`] = randomBytes(8 << 10);
  return zip(files);
}

/** Bytes that `pid` has asked of the kernel through read() and its kin, from files, pipes and sockets alike. */
function bytesRead(pid: number): number {
  return Number(/^rchar: (\d+)$/m.exec(readFileSync(`/proc/${pid}/io`, 'utf8'))![1]);
}

benchmark('mod_reads', async ({ launcher, report }) => {
  const instance = await createInstance(launcher, { loader: 'fabric' });
  const mods = instance.path('mods');
  await mkdir(mods, { recursive: true });
  for (let mod = 0; mod < jarCount; mod++) await writeFile(join(mods, `mod-${mod}.jar`), realSizedJar(mod));
  const sizes = await Promise.all((await readdir(mods)).map(async (name) => (await stat(join(mods, name))).size));
  const folderBytes = sizes.reduce((sum, size) => sum + size, 0);

  // Telling what the mods are opens every jar; the estimate keeps nothing of them for the next time.
  const estimate = async () =>
    expect(await launcher.invoke('bisect_estimate', { id: instance.id })).toMatchObject({ mods: jarCount });
  await estimate();
  // What the start and the first estimate set going is over once two looks in a row find the same count.
  const pid = launcher.program.pid;
  let last = -1;
  await until('the launcher to read nothing', () => last === (last = bytesRead(pid)));
  const before = bytesRead(pid);
  await estimate();
  const read = bytesRead(pid) - before;

  const mib = (bytes: number) => bytes / 2 ** 20;
  report({
    what: `bytes read to tell what ${jarCount} real-sized jars are (bisect_estimate)`,
    measured: mib(read),
    reference: mib(folderBytes),
    against: 'the bytes of the mods folder',
    bar: 0.25,
    unit: 'MiB',
  });
});
