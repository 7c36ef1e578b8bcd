import { digest } from './formats';
import { jsonOf } from './http';
import { type Filter, iconOf, type Kind, type Project, Projects, type Version, versionsFor } from './projects';
import { Reply, type Request, type Services } from './services';

export const curseForgeGateway = 'https://api.korvane.invalid/cf/v1';
const fileHost = 'https://edge.forgecdn.net/files';
const iconHost = 'https://media.forgecdn.net/avatars';

const minecraft = 432;
const approved = 4;
const classes: Record<Kind, { id: number; section: string }> = {
  mod: { id: 6, section: 'mc-mods' },
  modpack: { id: 4471, section: 'modpacks' },
  resourcepack: { id: 12, section: 'texture-packs' },
  shader: { id: 6552, section: 'shaders' },
  datapack: { id: 6945, section: 'data-packs' },
  plugin: { id: 5, section: 'bukkit-plugins' },
};
const loaders: Record<string, { id: number; name: string }> = {
  forge: { id: 1, name: 'Forge' },
  fabric: { id: 4, name: 'Fabric' },
  quilt: { id: 5, name: 'Quilt' },
  neoforge: { id: 6, name: 'NeoForge' },
};
const releaseTypes = { release: 1, beta: 2, alpha: 3 };
const relations = { requires: 3, incompatible: 5 };
const algorithms = { sha1: 1, md5: 2 };

const idOf = (text: string) => parseInt(digest('md5', text).slice(0, 6), 16);

export const curseForgeId = (slug: string) => idOf(slug);
export const curseForgeFileId = ({ project, fileName }: Version) => idOf(`${project.slug}/${fileName}`);
const curseForgePage = ({ kind, slug }: Project) =>
  `https://www.curseforge.com/minecraft/${classes[kind].section}/${slug}`;

const fileUrl = (version: Version) => `${fileHost}/${curseForgeFileId(version)}/${version.fileName}`;

/** MurmurHash2 with the seed 1, over the bytes that are not white space. */
export function fingerprint(file: Buffer): number {
  const mix = (value: number) => Math.imul(value, 0x5bd1e995);
  const bytes = Buffer.from(file.filter((byte) => !'\t\n\r '.includes(String.fromCharCode(byte))));
  const tail = bytes.length % 4;
  let hash = 1 ^ bytes.length;
  for (let at = 0; at < bytes.length - tail; at += 4) {
    const word = mix(bytes.readUInt32LE(at));
    hash = mix(hash) ^ mix(word ^ (word >>> 24));
  }
  if (tail > 0) hash = mix(hash ^ bytes.readUIntLE(bytes.length - tail, tail));
  hash = mix(hash ^ (hash >>> 13));
  return (hash ^ (hash >>> 15)) >>> 0;
}

function fileRecord(version: Version) {
  const { project, fileName, bytes, blocked } = version;
  return {
    id: curseForgeFileId(version),
    gameId: minecraft,
    modId: curseForgeId(project.slug),
    isAvailable: true,
    displayName: fileName,
    fileName,
    releaseType: releaseTypes[version.channel],
    fileStatus: approved,
    hashes: (['sha1', 'md5'] as const).map((name) => ({ value: digest(name, bytes), algo: algorithms[name] })),
    fileDate: version.published,
    fileLength: bytes.length,
    downloadUrl: blocked ? null : fileUrl(version),
    gameVersions: [...version.mc, ...version.loaders.map((loader) => loaders[loader]?.name ?? loader)],
    dependencies: (['requires', 'incompatible'] as const).flatMap((relation) =>
      version[relation].map((slug) => ({ modId: curseForgeId(slug), relationType: relations[relation] })),
    ),
    fileFingerprint: fingerprint(bytes),
    // The gateway's own addition.
    blocked,
  };
}

function fileIndexes(version: Version) {
  const file = { fileId: curseForgeFileId(version), filename: version.fileName };
  const modLoaders = version.loaders.length > 0 ? version.loaders.map((loader) => loaders[loader]?.id) : [undefined];
  return version.mc.flatMap((gameVersion) =>
    modLoaders.map((modLoader) => ({ gameVersion, ...file, releaseType: releaseTypes[version.channel], modLoader })),
  );
}

function modRecord(project: Project) {
  const { slug, versions } = project;
  const icon = `${iconHost}/${slug}`;
  return {
    id: curseForgeId(slug),
    gameId: minecraft,
    name: project.title,
    slug,
    links: { websiteUrl: curseForgePage(project), wikiUrl: '' },
    summary: project.summary,
    status: approved,
    downloadCount: project.downloads,
    categories: [{ id: 423, name: 'Map and Information', slug: 'map-information' }],
    classId: classes[project.kind].id,
    authors: [{ id: 1, name: project.author }],
    logo: { thumbnailUrl: icon, url: icon },
    mainFileId: versions.map(curseForgeFileId)[0],
    latestFilesIndexes: versions.flatMap(fileIndexes),
    dateModified: versions[0]?.published,
    allowModDistribution: !versions.some(({ blocked }) => blocked),
    isAvailable: true,
  };
}

function filterOf({ url: { searchParams: asked } }: Request): Filter {
  const named = (table: Record<string, { id: number }>, parameter: string) =>
    Object.keys(table).filter((name) => table[name]?.id === Number(asked.get(parameter)));
  return {
    text: asked.get('searchFilter') ?? asked.get('slug'),
    kinds: named(classes, 'classId'),
    mc: asked.getAll('gameVersion'),
    loaders: named(loaders, 'modLoaderType'),
  };
}

const enveloped = (data: object | undefined) => data && { data };

function pageOf({ url }: Request, all: object[]) {
  const [index, pageSize] = [Number(url.searchParams.get('index')), Number(url.searchParams.get('pageSize'))];
  const data = all.slice(index, index + pageSize);
  return { data, pagination: { index, pageSize, resultCount: data.length, totalCount: all.length } };
}

/** The maker's gateway to CurseForge, and CurseForge's file hosts. */
export class CurseForge extends Projects {
  constructor(services: Services) {
    super();
    const api = curseForgeGateway;
    const ids = (request: Request, key: string) => jsonOf<Record<string, number[]>>(request)[key] ?? [];

    services.route(`GET ${api}/mods/:id`, (_, { id }) => enveloped(this.modsOf([id]).map(modRecord)[0]));
    services.route(`GET ${api}/mods/search`, (ask) => pageOf(ask, this.search(filterOf(ask)).map(modRecord)));
    services.route(`GET ${api}/mods/:mod/files/:id`, (_, { id }) => enveloped(this.filesOf([id]).map(fileRecord)[0]));
    services.route(`GET ${api}/mods/:id/files`, (request, { id }) => {
      const [project] = this.modsOf([id]);
      return project && pageOf(request, versionsFor(project, filterOf(request)).map(fileRecord));
    });
    services.route(`POST ${api}/mods`, (ask) => enveloped(this.modsOf(ids(ask, 'modIds')).map(modRecord)));
    services.route(`POST ${api}/mods/files`, (ask) => enveloped(this.filesOf(ids(ask, 'fileIds')).map(fileRecord)));
    services.route(`POST ${api}/fingerprints/${minecraft}`, (request) => {
      const files = this.versions.filter(({ bytes }) => ids(request, 'fingerprints').includes(fingerprint(bytes)));
      return enveloped({ exactMatches: files.map(fileRecord).map((file) => ({ id: file.modId, file })) });
    });
    services.route(`GET ${api}/dl/:id`, (_, { id }) => {
      const [file] = this.filesOf([id]);
      if (file?.blocked) return new Reply(403, { error: 'blocked' });
      return file && new Reply(302, '', { location: encodeURI(fileUrl(file)) });
    });

    services.route(`GET ${fileHost}/:id/:name`, (_, { id }) => this.filesOf([id]).find((file) => !file.blocked)?.bytes);
    services.route(`GET ${iconHost}/:slug`, (_, { slug = '' }) => iconOf(slug));
  }

  private modsOf(ids: unknown[]): Project[] {
    return this.projects.filter(({ slug }) => ids.map(Number).includes(curseForgeId(slug)));
  }

  private filesOf(ids: unknown[]): Version[] {
    return this.versions.filter((version) => ids.map(Number).includes(curseForgeFileId(version)));
  }
}
