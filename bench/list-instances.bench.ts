import { link, mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { expect, type Launcher } from '../tests/e2e/rig';
import { createInstance } from '../tests/e2e/rig/instances';
import { benchmark, medianOf, timed } from './frame';

const modsEach = 200;

/** Copies the record of `model` into instances `bench-<from>` up to `bench-<to - 1>`, with a link to each of `jars`. */
async function addInstances(
  launcher: Launcher,
  model: Record<string, unknown>,
  jars: string[],
  from: number,
  to: number,
) {
  for (let n = from; n < to; n++) {
    const id = `bench-${n}`;
    const mods = launcher.path('instances', id, 'minecraft', 'mods');
    await mkdir(mods, { recursive: true });
    const content = [];
    for (let mod = 0; mod < modsEach; mod++) {
      await link(jars[mod]!, join(mods, `mod-${mod}.jar`));
      content.push({
        source: 'modrinth',
        projectId: `project${mod}`,
        versionId: `version${mod}`,
        contentType: 'mod',
        file: `mods/mod-${mod}.jar`,
        sha1: mod.toString(16).padStart(40, '0'),
        locked: false,
        fromPack: false,
        enabled: true,
      });
    }
    const record = { ...model, id, name: `Bench ${n}`, content };
    await writeFile(launcher.path('instances', id, 'instance.json'), JSON.stringify(record, null, 2));
  }
}

benchmark('list_instances', async ({ launcher, scratch, report }) => {
  const model = await createInstance(launcher);
  const recordFile = launcher.path('instances', model.id, 'instance.json');
  const record = JSON.parse(await readFile(recordFile, 'utf8')) as Record<string, unknown>;
  const jars = Array.from({ length: modsEach }, (_, mod) => join(scratch, `mod-${mod}.jar`));
  for (const jar of jars) await writeFile(jar, `not a real jar: ${jar}`);

  const listingOf = async (count: number) => {
    const list = async () => expect(await launcher.invoke('list_instances')).toHaveLength(count);
    await list();
    return medianOf(9, () => timed(list));
  };
  await addInstances(launcher, record, jars, 1, 50);
  const fifty = await listingOf(50);
  await addInstances(launcher, record, jars, 50, 500);

  report({
    what: `list_instances, 500 instances of ${modsEach} mods`,
    measured: await listingOf(500),
    reference: fifty,
    against: 'list_instances of 50 of them',
    bar: 12,
  });
});
