import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { cachedDir, runTool } from '../services/cache';
import { digest } from '../services/formats';

type Files = Record<string, Buffer>;

async function readAll(dir: string, ending: string): Promise<Files> {
  const paths = (await readdir(dir, { recursive: true })).filter((path) => path.endsWith(ending)).sort();
  return Object.fromEntries(
    await Promise.all(paths.map(async (path) => [path, await readFile(join(dir, path))] as const)),
  );
}

/** Compiles the Java sources below `dir`, once for each state of them, into entries for `zip`. */
async function compileJava(dir: string): Promise<Files> {
  const sources = await readAll(dir, '.java');
  const classes = await cachedDir(`classes-${digest('sha1', sources)}`, (output) =>
    runTool(
      'javac',
      ['--release', '17', '-encoding', 'UTF-8', '-Xlint:all', '-Werror', '-d', output, ...Object.keys(sources)],
      {
        cwd: dir,
      },
    ),
  );
  return readAll(classes, '.class');
}

/** The entries of the client jar and of the loader's jar. */
export async function gameClasses(): Promise<{ game: Files; loader: Files }> {
  const classes = Object.entries(await compileJava(import.meta.dirname)).filter(([path]) =>
    path.startsWith('standin/'),
  );
  const isLoader = ([path]: [string, Buffer]) => path === 'standin/Loader.class';
  return {
    game: Object.fromEntries(classes.filter((entry) => !isLoader(entry))),
    loader: Object.fromEntries(classes.filter(isLoader)),
  };
}

/** The entries of the stand-in server's jar, or of its installer's, which start by their manifests. */
export async function serverJarEntries(main: 'Server' | 'Installer' = 'Server'): Promise<Files> {
  const classes = Object.entries(await compileJava(import.meta.dirname));
  return {
    'META-INF/MANIFEST.MF': Buffer.from(`Manifest-Version: 1.0\r\nMain-Class: standinserver.${main}\r\n\r\n`),
    ...Object.fromEntries(classes.filter(([path]) => path.startsWith('standinserver/'))),
  };
}
