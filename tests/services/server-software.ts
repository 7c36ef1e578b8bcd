import { digest } from './formats';
import type { Download, Services } from './services';

const paperApi = 'https://fill.papermc.io/v3';
const neoforgeRepository = 'https://maven.neoforged.net/releases/net/neoforged/neoforge';

/** Paper's build service with one build of `mc`, whose file is `jar`, as it answers today. */
export function servePaper(services: Services, mc: string, jar: Buffer): Download {
  const build = 133;
  const name = `paper-${mc}-${build}.jar`;
  const sha256 = digest('sha256', jar);
  const file = services.file(`https://fill-data.papermc.io/v1/objects/${sha256}/${name}`, jar);
  services.route(`GET ${paperApi}/projects/paper/versions`, () => ({
    versions: [
      { version: { id: '1.21.9-pre1', support: { status: 'SUPPORTED' } }, builds: [] },
      { version: { id: mc, support: { status: 'SUPPORTED' }, java: { version: { minimum: 21 } } }, builds: [build] },
    ],
  }));
  services.route(`GET ${paperApi}/projects/paper/versions/${mc}/builds/latest`, () => ({
    id: build,
    time: '2025-09-06T21:50:11.982Z',
    channel: 'STABLE',
    commits: [],
    downloads: { 'server:default': { name, checksums: { sha256 }, size: jar.length, url: file.url } },
  }));
  return file;
}

/** NeoForge's Maven repository with `installer` as each of `versions`, newest last as Maven lists them. */
export function serveNeoForge(services: Services, versions: string[], installer: Buffer): void {
  const listed = versions.map((version) => `<version>${version}</version>`).join('');
  services.file(
    `${neoforgeRepository}/maven-metadata.xml`,
    `<metadata><versioning><versions>${listed}</versions></versioning></metadata>`,
  );
  for (const version of versions) {
    const url = `${neoforgeRepository}/${version}/neoforge-${version}-installer.jar`;
    services.file(url, installer);
    services.file(`${url}.sha1`, digest('sha1', installer));
  }
}
