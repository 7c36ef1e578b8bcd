import { lstat, readdir, readFile, readlink, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { cachedDir, runTool } from './cache';
import { digest } from './formats';
import type { Services } from './services';

const modules = 'java.base,java.instrument';
/** Larger files are served raw only, since packing them takes long. */
const largestPackedFile = 200_000;

async function runtimeCache(): Promise<string> {
  const { stdout: version } = await runTool('jlink', ['--version']);
  return cachedDir(`java-${digest('sha1', version + modules)}`, async (dir) => {
    const slim = ['--no-header-files', '--no-man-pages', '--strip-java-debug-attributes'];
    await runTool('jlink', ['--add-modules', modules, ...slim, '--output', join(dir, 'home')]);
    for (const path of await readdir(join(dir, 'home'), { recursive: true })) {
      const file = join(dir, 'home', path);
      const info = await lstat(file);
      if (!info.isFile() || info.size > largestPackedFile) continue;
      const { stdout } = await runTool('xz', ['--format=lzma', '-1', '--stdout', file], { encoding: 'buffer' });
      await writeFile(packedPath(dir, path), stdout);
    }
  });
}

const packedPath = (cache: string, path: string) => join(cache, `${encodeURIComponent(path)}.lzma`);

/** The home folder of a small but real Java runtime, made from the installed JDK. */
export async function runtimeHome(): Promise<string> {
  return join(await runtimeCache(), 'home');
}

/** Serves that runtime file by file, and gives its manifest in the game maker's form. */
export async function serveRuntimeFiles(services: Services): Promise<object> {
  const cache = await runtimeCache();
  const serve = async (file: string, name: string) => {
    const bytes = await readFile(file);
    return services.file(`https://piston-data.mojang.com/v1/objects/${digest('sha1', bytes)}/${name}`, bytes);
  };
  const describe = async (path: string) => {
    const file = join(cache, 'home', path);
    const info = await lstat(file);
    if (info.isDirectory()) return { type: 'directory' };
    if (info.isSymbolicLink()) return { type: 'link', target: await readlink(file) };
    const name = path.replace(/.*\//, '');
    const lzma = info.size > largestPackedFile ? undefined : await serve(packedPath(cache, path), name);
    return { type: 'file', executable: (info.mode & 0o111) !== 0, downloads: { lzma, raw: await serve(file, name) } };
  };
  const paths = (await readdir(join(cache, 'home'), { recursive: true })).sort();
  return {
    files: Object.fromEntries(await Promise.all(paths.map(async (path) => [path, await describe(path)] as const))),
  };
}
