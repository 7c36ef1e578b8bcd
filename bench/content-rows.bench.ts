import { randomBytes } from 'node:crypto';
import { mkdir, readdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { expect } from '../tests/e2e/rig';
import { createInstance } from '../tests/e2e/rig/instances';
import { benchmark, commandTime, medianOf, timed } from './frame';

const jarCount = 500;
const jarBytes = 1e6;

benchmark('content_rows', async ({ launcher, services, report }) => {
  services.route('POST https://api.modrinth.com/v2/version_files', () => ({}));
  const instance = await createInstance(launcher);
  const mods = instance.path('mods');
  await mkdir(mods, { recursive: true });
  for (let n = 0; n < jarCount; n++) await writeFile(join(mods, `mod-${n}.jar`), randomBytes(jarBytes));

  const listRows = async () =>
    expect(await launcher.invoke('content_rows', { id: instance.id })).toHaveLength(jarCount);
  await listRows();
  const jars = (await readdir(mods)).map((name) => join(mods, name));

  report({
    what: `content_rows again, ${jarCount} hand-placed jars`,
    measured: await medianOf(9, () => timed(listRows)),
    reference: await commandTime('sha1sum', ...jars),
    against: 'sha1sum',
    bar: 0.1,
  });
});
