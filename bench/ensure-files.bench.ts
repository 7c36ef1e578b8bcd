import { randomBytes } from 'node:crypto';
import { mkdir, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { digest, expect } from '../tests/e2e/rig';
import { runTool } from '../tests/services/cache';
import { benchmark, listingTime, median, medianOf, runDriver, timed } from './frame';
import { startFileHost } from './frame/file-host';

const fileCount = 4000;
const rounds = 3;
const megabyte = 1e6;

/** The sizes in one of the game's asset indexes, as [share of the files that are no larger, bytes]. */
const quantiles = [
  [0, 546],
  [0.1, 5479],
  [0.5, 8947],
  [0.8, 22_308],
  [0.9, 71_755],
  [0.94, 151_896],
  [0.96, 1_379_756],
  [0.99, 2_731_933],
  [0.998, 5_532_231],
  [1, 9_914_930],
] as const;

function sizeAt(share: number): number {
  const above = quantiles.findIndex(([limit]) => limit > share);
  const [[from, small], [to, large]] = [quantiles[above - 1]!, quantiles[above]!];
  return Math.round(small + ((large - small) * (share - from)) / (to - from));
}

async function writeAssets(root: string) {
  const assets = [];
  for (let n = 0; n < fileCount; n++) {
    const bytes = randomBytes(sizeAt(n / fileCount));
    const sha1 = digest('sha1', bytes);
    const path = `${sha1.slice(0, 2)}/${sha1}`;
    await mkdir(dirname(join(root, path)), { recursive: true });
    await writeFile(join(root, path), bytes);
    assets.push({ path, size: bytes.length, sha1 });
  }
  return assets.toSorted((a, b) => a.sha1.localeCompare(b.sha1));
}

interface Pass {
  milliseconds: number;
  peakBytes: number;
  fetched: number;
  hashed: number;
}

benchmark('ensure_files', async ({ scratch, report }) => {
  const assets = await writeAssets(join(scratch, 'files'));
  const { url, certificate } = await startFileHost(scratch);
  const list = join(scratch, 'assets.json');
  await writeFile(list, JSON.stringify(assets));
  await writeFile(
    join(scratch, 'urls'),
    assets.map(({ path }) => `url=${url}/${path}\noutput=${path}\n`),
  );
  await writeFile(
    join(scratch, 'sums'),
    assets.map(({ path, sha1 }) => `${sha1}  ${path}\n`),
  );

  const env = { PATH: process.env.PATH, SSL_CERT_FILE: certificate };
  const ensure = (home: string) => runDriver<Pass>('ensure_files', [join(scratch, home), url, list], env);
  const byHand = `mkdir "$0" && cd "$0" && curl -sSf --create-dirs --parallel --parallel-max 16 -K ../urls &&
    sha1sum --quiet -c ../sums && sync`;

  const passes: Pass[] = [];
  const references: number[] = [];
  for (let round = 0; round < rounds; round++) {
    await runTool('sync');
    references.push(await timed(() => runTool('sh', ['-c', byHand, `curl-${round}`], { cwd: scratch, env })));
    passes.push(await ensure(`home-${round}`));
    expect(passes.at(-1)).toMatchObject({ fetched: fileCount });
  }
  const again = await medianOf(9, async () => {
    const pass = await ensure('home-0');
    expect(pass).toMatchObject({ fetched: 0, hashed: 0 });
    return pass.milliseconds;
  });

  const total = assets.reduce((sum, { size }) => sum + size, 0);
  report({
    what: `ensure_files, ${fileCount} files of ${Math.round(total / megabyte)} MB`,
    measured: median(passes.map((pass) => pass.milliseconds)),
    reference: median(references),
    against: 'curl --parallel, sha1sum, sync',
    bar: 1.25,
  });
  report({
    what: 'ensure_files, peak memory',
    measured: Math.max(...passes.map((pass) => pass.peakBytes)) / megabyte,
    reference: 100,
    against: 'a fixed limit',
    unit: 'MB',
  });
  report({
    what: 'ensure_files, second pass',
    measured: again,
    reference: await listingTime(join(scratch, 'home-0/shared')),
    against: 'find -printf',
    bar: 2,
  });
});
