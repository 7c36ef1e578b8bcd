import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { cachedDir, runTool } from './cache';
import { digest } from './formats';
import { runtimeHome } from './java-runtime';
import type { Services } from './services';

const api = 'https://api.adoptium.net/v3';

/** The runtime of `java-runtime.ts` as Adoptium packs it. Builds of other numbers differ in their bytes alone. */
async function packed(build: number): Promise<Buffer> {
  const home = await runtimeHome();
  const dir = await cachedDir(`adoptium-${digest('sha1', home)}-${build}`, (draft) =>
    runTool('tar', ['-czf', join(draft, 'jre.tar.gz'), `--mtime=@${build}`, '-C', join(home, '..'), 'home']),
  );
  return readFile(join(dir, 'jre.tar.gz'));
}

/** Adoptium's API with one JRE of `major` for Linux x64, which `publish` replaces by a newer build. */
export class Adoptium {
  private constructor(
    private readonly services: Services,
    readonly major: number,
  ) {}

  static async start(services: Services, major: number): Promise<Adoptium> {
    const adoptium = new Adoptium(services, major);
    await adoptium.publish(1);
    return adoptium;
  }

  async publish(build: number): Promise<void> {
    const { major, services } = this;
    const bytes = await packed(build);
    const name = `OpenJDK${major}U-jre_x64_linux_hotspot_${major}.0.${build}.tar.gz`;
    const link = services.file(`https://github.com/adoptium/temurin${major}-binaries/releases/${name}`, bytes).url;
    services.file(`${api}/binary/latest/${major}/ga/linux/x64/jre/hotspot/normal/eclipse`, bytes);
    const asset = {
      binary: { package: { checksum: digest('sha256', bytes), link, name, size: bytes.length } },
      version: { openjdk_version: `${major}.0.${build}+1` },
    };
    services.route(`GET ${api}/assets/latest/${major}/hotspot`, (request) =>
      request.url.searchParams.get('image_type') === 'jre' ? [asset] : [],
    );
  }

  /** The packages fetched so far. */
  downloads(): number {
    return this.services.requests(/\/binary\/latest\/|temurin\d+-binaries/).length;
  }
}
