// The stand-ins answer in the shapes of the real services' recorded answers: every key that a stand-in gives, the
// recording has too, with a value of the same kind. The maker's gateway adds one key of its own (docs/services.md).
import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { expect, test } from '../e2e/rig';
import { curseForgeFileId, curseForgeGateway, curseForgeId } from './curseforge';
import { modrinthApi, modrinthId } from './modrinth';

const recorded = async (name: string) =>
  JSON.parse(await readFile(join(import.meta.dirname, 'recorded', name), 'utf8')) as unknown;

type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

const GATEWAY_ADDITIONS = ['.data.blocked', '.data[].latestFiles[].blocked'];

const kindOf = (value: Json) => (Array.isArray(value) ? 'array' : value === null ? 'null' : typeof value);

/** The keys of `given` that `recording` lacks or holds a value of another kind in, as paths; arrays by their first item. */
function strangers(given: Json, recording: Json, path = ''): string[] {
  if (given === null || recording === null) return [];
  if (kindOf(given) !== kindOf(recording)) return [`${path}: ${kindOf(given)}, recorded ${kindOf(recording)}`];
  if (Array.isArray(given) && Array.isArray(recording)) {
    return given.length && recording.length ? strangers(given[0]!, recording[0]!, `${path}[]`) : [];
  }
  if (typeof given !== 'object' || typeof recording !== 'object' || Array.isArray(recording)) return [];
  return Object.entries(given as Record<string, Json>).flatMap(([key, value]) =>
    key in recording || GATEWAY_ADDITIONS.includes(`${path}.${key}`)
      ? strangers(value, recording[key] ?? null, `${path}.${key}`)
      : [`${path}.${key}: not recorded`],
  );
}

test('the stand-ins for Modrinth and CurseForge answer as the real ones do', async ({
  services,
  modrinth,
  curseForge,
}) => {
  modrinth.add({ slug: 'lanterns', body: '# Lanterns' }, { requires: ['wicks'] });
  modrinth.add({ slug: 'wicks' });
  const file = curseForge.add({ slug: 'quiet-caves' }, { requires: ['wicks'] });
  curseForge.add({ slug: 'wicks' });
  const { https_proxy: proxy = '', SSL_CERT_FILE: authority = '' } = services.environment;
  const answer = async (url: string) => {
    const { stdout } = await promisify(execFile)('curl', ['-sf', '--proxy', proxy, '--cacert', authority, url]);
    return JSON.parse(stdout) as Json;
  };

  const lanterns = modrinthId('lanterns');
  const caves = curseForgeId('quiet-caves');
  const pairs: [url: string, recording: string][] = [
    [`${modrinthApi}/project/${lanterns}`, 'modrinth/project-fabric-api.json'],
    [`${modrinthApi}/projects?ids=${encodeURIComponent(JSON.stringify([lanterns]))}`, 'modrinth/projects-bulk.json'],
    [`${modrinthApi}/project/${lanterns}/version`, 'modrinth/project-nucledoom-versions.json'],
    [`${curseForgeGateway}/mods/${caves}`, 'curseforge/mod.json'],
    [`${curseForgeGateway}/mods/${caves}/files/${curseForgeFileId(file)}`, 'curseforge/file.json'],
    [`${curseForgeGateway}/mods/search?classId=6&searchFilter=quiet`, 'curseforge/search.json'],
  ];
  for (const [url, recording] of pairs) {
    expect(strangers(await answer(url), (await recorded(recording)) as Json), `${url} against ${recording}`).toEqual(
      [],
    );
  }
});
