import { digest } from './formats';
import { type Download, Reply, type Services } from './services';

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

const mohistApi = 'https://api.mohistmc.com';
const magmaApi = 'https://magmafoundation.org/api';
const magmaRepository = 'https://repo.magmafoundation.org/releases/org/magmafoundation/magma';
const arclightReleases = 'https://api.github.com/repos/IzzelAliz/Arclight/releases';
const spongeArtifact = 'https://dl-api.spongepowered.org/v2/groups/org.spongepowered/artifacts/spongevanilla';
const spongeRepository = 'https://repo.spongepowered.org/repository/maven-releases/org/spongepowered/spongevanilla';

/** MohistMC's service with an older and a newer build of `mc` for `project`, the newer one being `jar`. */
export function serveMohist(services: Services, project: 'mohist' | 'youer', mc: string, jar: Buffer): Download {
  // Build ids are keys across all projects and versions, so the newer one need not be the larger.
  const [older, newer] = [5120, 4242];
  const file = services.file(`${mohistApi}/project/${project}/${mc}/builds/${newer}/download`, jar);
  const build = (id: number, day: string, sha256: string) => ({
    id,
    file_sha256: sha256,
    build_date: `${day}T08:30:00.000Z`,
    commit: { hash: `${id}abcdef`, changelog: 'Update', author: 'mohist', commit_date: `${day}T08:00:00.000Z` },
    loader: { forge_version: '47.3.22' },
  });
  services.route(`GET ${mohistApi}/project/${project}/versions`, () => [{ name: '1.12.2' }, { name: mc }]);
  services.route(`GET ${mohistApi}/project/${project}/${mc}/builds`, () => [
    build(newer, '2025-06-02', digest('sha256', jar)),
    build(older, '2025-03-14', digest('sha256', 'an older jar')),
  ]);
  return file;
}

/** Magma's service with one launcher jar, `version`, and an older version that has only an installer. */
export function serveMagma(services: Services, version: string, jar: Buffer): Download {
  const url = `${magmaRepository}/${version}/magma-${version}-launcher.jar`;
  const file = services.file(url, jar);
  services.file(`${url}.sha256`, digest('sha256', jar));
  services.file(`${url}.sha1`, digest('sha1', jar));
  const listed = (number: string, hasLauncher: boolean) => ({
    groupId: 'org.magmafoundation',
    artifactId: 'magma',
    version: number,
    minecraftVersion: '1.21.x',
    installerUrl: `${magmaApi}/versions/${number}/download?type=installer`,
    launcherUrl: `${magmaApi}/versions/${number}/download?type=launcher`,
    changelogUrl: `${magmaApi}/versions/${number}/download?type=changelog`,
    isStable: false,
    hasLauncher,
  });
  services.route(`GET ${magmaApi}/versions`, () => ({
    total: 2,
    limit: 0,
    versions: [listed(version, true), listed('21.1.12-beta', false)],
  }));
  return file;
}

/** Arclight's releases on GitHub: one branch whose NeoForge jar for `mc` is `jar`, and an old one without digests. */
export function serveArclight(services: Services, mc: string, jar: Buffer): Download {
  const tag = 'FeudalKings/1.0.2';
  const name = `arclight-neoforge-${mc}-1.0.2-8ec9529.jar`;
  const file = services.file(`https://github.com/IzzelAliz/Arclight/releases/download/${tag}/${name}`, jar);
  const asset = (assetName: string, bytes: Buffer | string, digested: boolean) => ({
    id: assetName.length,
    name: assetName,
    size: Buffer.byteLength(bytes),
    content_type: 'application/java-archive',
    state: 'uploaded',
    browser_download_url: `https://github.com/IzzelAliz/Arclight/releases/download/${tag}/${assetName}`,
    digest: digested ? `sha256:${digest('sha256', bytes)}` : null,
  });
  const release = (tagName: string, published: string, assets: object[]) => ({
    id: published.length,
    tag_name: tagName,
    name: tagName,
    draft: false,
    prerelease: false,
    published_at: published,
    assets,
  });
  const releases = [
    release(tag, '2025-08-30T12:00:00Z', [
      asset(name, jar, true),
      asset(`arclight-neoforge-${mc}-1.0.2-8ec9529-sources.jar`, 'sources', true),
    ]),
    release('Trials/1.0.5', '2024-05-01T12:00:00Z', [asset('arclight-forge-1.20.1-1.0.5.jar', 'old jar', false)]),
  ];
  const limits = { 'x-ratelimit-limit': '60', 'x-ratelimit-remaining': '59', 'x-ratelimit-reset': '1900000000' };
  services.route(`GET ${arclightReleases}`, (request) =>
    request.url.searchParams.get('page') === '1' ? new Reply(200, releases, limits) : new Reply(200, [], limits),
  );
  return file;
}

/** Sponge's download service with one recommended SpongeVanilla build for `mc`, whose universal jar is `jar`. */
export function serveSponge(services: Services, mc: string, jar: Buffer): Download {
  const version = `${mc}-12.0.2`;
  const file = services.file(`${spongeRepository}/${version}/spongevanilla-${version}-universal.jar`, jar);
  const coordinates = { groupId: 'org.spongepowered', artifactId: 'spongevanilla', version };
  const tags = { minecraft: mc, api: '12.0' };
  services.route(`GET ${spongeArtifact}`, () => ({
    coordinates: { groupId: 'org.spongepowered', artifactId: 'spongevanilla' },
    displayName: 'SpongeVanilla',
    website: 'https://www.spongepowered.org/',
    tags: { minecraft: [mc, '1.19.4'], api: ['12.0', '10.0'] },
  }));
  services.route(`GET ${spongeArtifact}/versions`, (request) => {
    const asked = request.url.searchParams.get('tags');
    const artifacts = asked === `minecraft:${mc}` ? { [version]: { tagValues: tags, recommended: true } } : {};
    return { artifacts, offset: 0, limit: 10, size: Object.keys(artifacts).length };
  });
  services.route(`GET ${spongeArtifact}/versions/${version}`, () => ({
    coordinates,
    commit: { commits: [] },
    assets: [
      { classifier: 'sources', extension: 'jar', downloadUrl: `${file.url}.sources`, md5: '', sha1: '' },
      { classifier: 'universal', extension: 'jar', downloadUrl: file.url, md5: digest('md5', jar), sha1: file.sha1 },
    ],
    tags,
    recommended: true,
  }));
  return file;
}

/** Spigot's hub with BuildTools' recipe for `mc` and its last successful build, whose jar is `buildTools`. */
export function serveSpigot(services: Services, mc: string, buildTools: Buffer): Download {
  const number = 190;
  const job = 'https://hub.spigotmc.org/jenkins/job/BuildTools';
  const file = services.file(`${job}/${number}/artifact/target/BuildTools.jar`, buildTools);
  services.file('https://hub.spigotmc.org/versions/', `<a href="${mc}.json">${mc}.json</a>`);
  services.route(`GET ${job}/lastSuccessfulBuild/api/json`, () => ({
    _class: 'hudson.model.FreeStyleBuild',
    number,
    fingerprint: [{ fileName: 'BuildTools.jar', hash: digest('md5', buildTools).toUpperCase() }],
  }));
  return file;
}
