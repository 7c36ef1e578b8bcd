import { curseForgeId, fingerprint } from './curseforge';
import { digest, png } from './formats';
import { jsonOf } from './http';
import { kvnSite } from './kvn-id';
import { modrinthId } from './modrinth';
import { type Filter, iconOf, type Project, Projects, supported, type Version, versionsFor } from './projects';
import type { Request, Services } from './services';

export const catalogApi = 'https://api.korvane.invalid/hub/v1';
const cdn = 'https://cdn.korvane.invalid';

export const catalogId = (slug: string) => `www:${slug}`;
const catalogFileId = ({ bytes }: Version) => digest('md5', bytes);

const pageUrl = (slug: string) => `${kvnSite}/${slug}`;
const listParam = ({ url }: Request, name: string) => url.searchParams.get(name)?.split(',') ?? [];

function fileRecord(version: Version) {
  const dependencies = (slugs: string[], kind: string) =>
    slugs.map((slug) => ({ kind, modid: slug, project: catalogId(slug) }));
  return {
    md5: catalogFileId(version),
    name: version.fileName,
    size: version.bytes.length,
    sha1: version.sha1,
    murmur2: fingerprint(version.bytes),
    primary: version === version.project.versions[0],
    install: true,
    verified: true,
    version: version.number,
    mc: version.mc,
    loaders: version.loaders,
    dependencies: [
      ...dependencies(version.requires, 'required'),
      ...dependencies(version.incompatible, 'incompatible'),
    ],
  };
}

function versionRecord(version: Version) {
  return {
    project_id: catalogId(version.project.slug),
    project_title: version.project.title,
    version_number: version.number,
    md5: catalogFileId(version),
    name: version.fileName,
    sha1: version.sha1,
    date_published: version.published,
  };
}

function itemRecord(project: Project, filter: Filter = {}) {
  const { slug, title, summary, author, versions } = project;
  const [match] = versionsFor(project, filter).map(fileRecord);
  const mc = filter.mc?.[0];
  return {
    id: catalogId(slug),
    sub: 'www',
    type: project.kind,
    title,
    summary,
    author,
    url: pageUrl(slug),
    thumb: `${cdn}/thumbs/${slug}`,
    mc: supported(project, 'mc'),
    loaders: supported(project, 'loaders'),
    updated: versions[0]?.published,
    action: 'content.install',
    pop: project.downloads,
    files_count: versions.length,
    installable: true,
    primary_sha1: versions[0]?.sha1,
    primary_modid: project.kind === 'mod' ? slug : null,
    mc_match: mc ? { mc, loader: filter.loaders?.[0], installable: match !== undefined, file: match } : null,
  };
}

const shareAlphabet = '23456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz';

/** A share as the catalog keeps it: the manifest as it was sent, and the token that withdraws it. */
interface StoredShare {
  manifest: unknown;
  token: string;
}

type ListKind = 'servers' | 'skins' | 'capes' | 'seeds' | 'schematics';

/** A file of an entry that is no content, such as a schematic or a model. */
interface EntryFile {
  name: string;
  bytes: Buffer;
  primary?: boolean;
}

/** An entry that is no content: a server, a skin, a seed, an article. `data` is what its action needs. */
interface EntryOptions {
  slug: string;
  type: string;
  title: string;
  action: string;
  data?: Record<string, unknown>;
  summary?: string;
  author?: string;
  edition?: 'java' | 'bedrock';
  tags?: string[];
  mc?: string[];
  players?: { online: number; max: number };
  files?: EntryFile[];
}

function entryFileRecord({ name, bytes, primary = false }: EntryFile) {
  return { md5: digest('md5', bytes), name, size: bytes.length, sha1: digest('sha1', bytes), primary };
}

function entryRecord({ slug, files = [], ...entry }: EntryOptions, sub = 'www') {
  const record = { id: `${sub}:${slug}`, sub, url: pageUrl(slug), thumb: `${cdn}/thumbs/${slug}`, data: {} };
  return { ...record, ...entry, files: files.map(entryFileRecord) };
}
type Entry = ReturnType<typeof entryRecord>;

function wallpaperRecord({ slug, title, width = 1920, height = 1080 }: WallpaperOptions) {
  return {
    id: wallpaperId(slug),
    sub: 'wallpapers',
    type: 'wallpaper',
    title,
    url: pageUrl(`wallpapers/${slug}`),
    thumb: `${cdn}/wallpapers/${slug}`,
    action: 'open.url',
    data: { image_hd: { url: `${cdn}/wallpapers/${slug}`, width, height } },
  };
}

/** Entries that hold every word asked for in their title or tags, and are of the edition asked for (Java unless said). */
function listPage(request: Request, entries: { title: string; tags?: string[]; edition?: string }[]) {
  const asked = request.url.searchParams;
  const words = asked.get('q')?.toLowerCase().split(' ').filter(Boolean) ?? [];
  const edition = asked.get('edition');
  const found = entries.filter(
    (entry) =>
      (!edition || (entry.edition ?? 'java') === edition) &&
      words.every((word) => [entry.title, ...(entry.tags ?? [])].some((text) => text.toLowerCase().includes(word))),
  );
  const [page, limit] = [Number(asked.get('page')), Number(asked.get('limit'))];
  return { total: found.length, page, limit, hits: found.slice((page - 1) * limit, page * limit) };
}

/** An entry of the catalog's look-up of items and blocks. */
interface LookupEntryOptions {
  id: string;
  modid: string;
  kind: string;
  title: string;
  summary?: string;
  fields?: { label: string; value: string }[];
  recipe?: object;
}

/** The catalog's wallpaper `slug`, whose picture is a PNG of that size. */
interface WallpaperOptions {
  slug: string;
  title: string;
  width?: number;
  height?: number;
}

const wallpaperId = (slug: string) => `wallpapers:${slug}`;

/** The maker's catalog: content, whose mods have their slug as id, and lists of other entries. */
export class Catalog extends Projects {
  readonly lists: Record<ListKind, Entry[]> = {
    servers: [],
    skins: [],
    capes: [],
    seeds: [],
    schematics: [],
  };
  readonly news: Entry[] = [];
  /** What the crash matcher answers, whatever the crash. */
  knownCrashes: object[] = [];
  /** By code. A test may put a manifest of its own here. */
  readonly shares = new Map<string, StoredShare>();
  private sharesMade = 0;

  /** The wiki's page of each mod id that has one. */
  readonly wikiPages: Record<string, { title: string; url: string }> = {};
  /** The look-up's entries, and the name of each mod that it knows. */
  readonly lookupEntries: LookupEntryOptions[] = [];
  readonly lookupMods: Record<string, string> = {};
  readonly wallpapers: ReturnType<typeof wallpaperRecord>[] = [];

  wallpaper(options: WallpaperOptions) {
    this.wallpapers.push(wallpaperRecord(options));
  }

  /** The files of entries that are no content, by MD5. */
  private readonly entryFiles = new Map<string, EntryFile>();

  /**
   * Lists an entry that is no content, or adds an article to the news when `list` is "news". Skins and capes have
   * sites of their own: their ids are "skins:slug" and "capes:slug".
   */
  entry(list: ListKind | 'news', options: EntryOptions) {
    if (list === 'news') this.news.push(entryRecord(options));
    else this.lists[list].push(entryRecord(options, list === 'skins' || list === 'capes' ? list : 'www'));
    for (const file of options.files ?? []) this.entryFiles.set(digest('md5', file.bytes), file);
  }

  constructor(services: Services) {
    super();
    const fileOf = (md5: string | undefined) => this.versions.find((version) => catalogFileId(version) === md5);

    services.route(`GET ${catalogApi}/search`, (request) =>
      request.url.searchParams.get('sub') === 'wallpapers'
        ? listPage(request, this.wallpapers)
        : this.searchPage(request),
    );
    services.route(`GET ${catalogApi}/project/*`, (_, { rest }) => {
      const project = this.projects.find(({ slug }) => catalogId(slug) === rest);
      const entry = [...Object.values(this.lists).flat(), ...this.wallpapers].find(({ id }) => id === rest);
      return project ? { ...itemRecord(project), files: project.versions.map(fileRecord) } : entry;
    });
    services.route(`GET ${catalogApi}/feed/home`, () => ({
      featured: this.projects.toSorted((a, b) => b.downloads - a.downloads).map((project) => itemRecord(project)),
      new_content: this.projects.toReversed().map((project) => itemRecord(project)),
      news: this.news,
      servers: this.lists.servers,
      skins: this.lists.skins,
      seeds: this.lists.seeds,
      generated: '2026-12-01T09:00:00Z',
    }));
    for (const [list, entries] of Object.entries(this.lists)) {
      services.route(`GET ${catalogApi}/${list}`, (request) => listPage(request, entries));
    }
    services.route(`GET ${catalogApi}/resolve`, ({ url }) => {
      const project = this.projects.find(({ slug }) => slug === url.searchParams.get('modid'));
      return project && { project: itemRecord(project) };
    });
    services.route(`GET ${catalogApi}/by-external`, (request) => ({
      curseforge: this.byExternalId(listParam(request, 'cf'), curseForgeId),
      modrinth: this.byExternalId(listParam(request, 'mr'), modrinthId),
    }));

    services.route(`POST ${catalogApi}/files/lookup`, (request) =>
      this.byHash(jsonOf<{ sha1: string[] }>(request).sha1, versionRecord),
    );
    services.route(`POST ${catalogApi}/files/updates`, (request) => {
      const { sha1, mc, loaders } = jsonOf<{ sha1: string[]; mc: string; loaders: string[] }>(request);
      return this.byHash(sha1, versionRecord, { mc: [mc], loaders });
    });
    services.route(`POST ${catalogApi}/dl-ticket`, (request) => {
      const wanted = jsonOf<{ file: string }>(request).file;
      const version = fileOf(wanted);
      const other = this.entryFiles.get(wanted);
      if (!version && !other) return undefined;
      const { md5, name, size, sha1 } = version ? fileRecord(version) : entryFileRecord(other!);
      return { url: `${cdn}/files/${md5}`, md5, name, size, sha1 };
    });

    services.route(`POST ${catalogApi}/share`, (request) => {
      const code = this.newShareCode();
      const token = `token-${code}`;
      this.shares.set(code, { manifest: jsonOf(request), token });
      return { code, delete_token: token, link: `${kvnSite}/i/${code}`, expires_after_idle_days: 90, bytes: 100 };
    });
    services.route(`GET ${catalogApi}/share/:code`, (_, { code = '' }) => {
      const share = this.shares.get(code);
      return share && { code, manifest: share.manifest, created: '2026-12-01T09:00:00Z', expires_after_idle_days: 90 };
    });
    services.route(`POST ${catalogApi}/share/:code/delete`, (request, { code = '' }) => {
      const share = this.shares.get(code);
      if (!share) return undefined;
      const deleted = jsonOf<{ delete_token: string }>(request).delete_token === share.token;
      if (deleted) this.shares.delete(code);
      return { deleted: deleted ? code : false };
    });
    services.route(`GET ${catalogApi}/wiki`, (request) => ({
      results: Object.fromEntries(
        listParam(request, 'modid').flatMap((modid) => {
          const page = this.wikiPages[modid];
          return page ? [[modid, { id: `wiki:${modid}`, ...page }]] : [];
        }),
      ),
    }));
    services.route(`GET ${catalogApi}/lookup`, (request) => {
      const asked = listParam(request, 'modid');
      return {
        results: Object.fromEntries(
          asked.filter((modid) => this.lookupMods[modid]).map((modid) => [modid, this.lookupMod(modid)]),
        ),
        missing: asked.filter((modid) => !this.lookupMods[modid]),
      };
    });
    services.route(`GET ${catalogApi}/lookup/search`, ({ url }) => {
      const asked = (name: string) => url.searchParams.get(name) ?? '';
      const [modid, q, kind] = [asked('modid'), asked('q'), asked('kind')];
      const found = this.lookupEntries.filter(
        (entry) =>
          (!modid || entry.modid === modid) &&
          (!kind || entry.kind === kind) &&
          entry.title.toLowerCase().includes(q.toLowerCase()),
      );
      const [page, limit] = [Number(url.searchParams.get('page')), Number(url.searchParams.get('limit'))];
      const hits = found.slice((page - 1) * limit, page * limit).map((entry) => this.lookupEntry(entry));
      return { query: q, modid: modid || null, total: found.length, page, limit, hits };
    });
    services.route(`GET ${catalogApi}/lookup/item/*`, (_, { rest }) => {
      const entry = this.lookupEntries.find(({ id }) => id === rest);
      return entry && { ...this.lookupEntry(entry), fields: entry.fields ?? [], recipe: entry.recipe ?? null };
    });
    services.route(`GET ${cdn}/wallpapers/:slug`, (_, { slug = '' }) => {
      const wallpaper = this.wallpapers.find(({ id }) => id === wallpaperId(slug));
      const { width, height } = wallpaper?.data.image_hd ?? { width: 0, height: 0 };
      return wallpaper && png(width, height, (x, y) => [40 + (x % 200), 90, 120 + (y % 100), 255]);
    });

    services.route(`POST ${catalogApi}/crash/match`, () => ({ matches: this.knownCrashes, threshold: 0.5, rules: 40 }));

    services.route(`GET ${cdn}/files/:md5`, (_, { md5 = '' }) => fileOf(md5)?.bytes ?? this.entryFiles.get(md5)?.bytes);
    services.route(`GET ${cdn}/thumbs/:slug`, (_, { slug = '' }) => iconOf(slug));
  }

  private newShareCode() {
    const number = ++this.sharesMade;
    return Array.from({ length: 8 }, (_, place) => shareAlphabet[(number * (place + 7)) % shareAlphabet.length]).join(
      '',
    );
  }

  private lookupEntry({ id, modid, kind, title, summary = '' }: LookupEntryOptions) {
    const [sub, slug] = [kind === 'block' ? 'blocks' : 'items', id.slice(id.lastIndexOf('/') + 1)];
    return { id, sub, kind, modid, mod_name: this.lookupMods[modid], title, summary, url: pageUrl(`${sub}/${slug}`) };
  }

  private lookupMod(modid: string) {
    const entries = this.lookupEntries.filter((entry) => entry.modid === modid);
    const kinds = [...new Set(entries.map(({ kind }) => kind))];
    return {
      mod_name: this.lookupMods[modid],
      wiki: this.wikiPages[modid] ? { id: `wiki:${modid}`, ...this.wikiPages[modid] } : null,
      sections: kinds.map((kind) => {
        const ofKind = entries.filter((entry) => entry.kind === kind);
        return {
          sub: kind,
          kind,
          label: `${kind[0]!.toUpperCase()}${kind.slice(1)}s`,
          count: ofKind.length,
          url: pageUrl(`${modid}/${kind}s`),
          top: ofKind.slice(0, 2).map((entry) => this.lookupEntry(entry)),
        };
      }),
    };
  }

  /** An entry is the same project as the one with its slug in another service. */
  private byExternalId(ids: string[], idOf: (slug: string) => string | number) {
    const entries = this.projects
      .map(({ slug }) => [String(idOf(slug)), slug] as const)
      .filter(([id]) => ids.includes(id));
    return Object.fromEntries(entries.map(([id, slug]) => [id, [{ id: catalogId(slug), source_url: pageUrl(slug) }]]));
  }

  private searchPage(request: Request) {
    const asked = request.url.searchParams;
    const filter = {
      text: asked.get('q'),
      kinds: listParam(request, 'type'),
      mc: listParam(request, 'mc'),
      loaders: listParam(request, 'loader'),
    };
    const found = this.search(filter);
    const [page, limit] = [Number(asked.get('page')), Number(asked.get('limit'))];
    const hits = found.slice((page - 1) * limit, page * limit).map((project) => itemRecord(project, filter));
    return { total: found.length, page, limit, hits };
  }
}
