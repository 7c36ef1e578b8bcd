// What Modrinth, CurseForge and the catalog have in common: projects with versions. Each answers in its own shapes.
import { modJar } from '../game/game';
import { bytesOf, type Content, digest, png, zip } from './formats';
import { latestRelease } from './mojang';

export type Kind = 'mod' | 'modpack' | 'resourcepack' | 'shader' | 'datapack' | 'plugin';

export interface Version {
  /** The id its service gives it, where a test needs a given one. */
  id?: string;
  project: Project;
  number: string;
  channel: 'release' | 'beta' | 'alpha';
  mc: string[];
  loaders: string[];
  /** Slugs in the same service, which may be added later. */
  requires: string[];
  incompatible: string[];
  /** On CurseForge: only a browser may download it. */
  blocked: boolean;
  published: string;
  fileName: string;
  bytes: Buffer;
  sha1: string;
}

export interface Project {
  /** The id its service gives it, where a test needs a given one. */
  id?: string;
  slug: string;
  title: string;
  kind: Kind;
  summary: string;
  /** Markdown. */
  body: string;
  author: string;
  downloads: number;
  /** Newest first. */
  versions: Version[];
}

/** Without `content`, a mod is a jar for the stand-in game, the same bytes in every service. */
export type VersionOptions = Partial<Omit<Version, 'project' | 'bytes' | 'sha1'>> & { content?: Content };
type ProjectOptions = Pick<Project, 'slug'> & Partial<Omit<Project, 'versions'>>;

/** What a list is narrowed by. An absent or empty list accepts all. */
export interface Filter {
  text?: string | null;
  kinds?: string[];
  mc?: string[];
  loaders?: string[];
}

const firstPublished = Date.parse('2024-09-01T12:00:00Z');
const dayMs = 24 * 60 * 60 * 1000;

const accepts = (wanted: string[] | undefined, given: string[]) =>
  !wanted?.length || given.some((one) => wanted.includes(one));

export function versionsFor({ versions }: Project, { mc, loaders }: Filter): Version[] {
  return versions.filter((version) => accepts(mc, version.mc) && accepts(loaders, version.loaders));
}

/** The game versions or loaders of all its versions, oldest first. */
export function supported({ versions }: Project, what: 'mc' | 'loaders'): string[] {
  return [...new Set(versions.toReversed().flatMap((version) => version[what]))];
}

/** A mirrored pattern of blocks that follows from the slug. */
export function iconOf(slug: string): Buffer {
  const [size, block] = [96, 12];
  const [red = 0, green = 0, blue = 0, ...rows] = Buffer.from(digest('md5', slug), 'hex');
  return png(size, size, (x, y) => {
    const lit = (rows[Math.floor(y / block)]! >> Math.floor(Math.min(x, size - 1 - x) / block)) & 1;
    const shade = (channel: number) => (lit ? 96 + channel * 0.6 : 24 + channel * 0.3);
    return [shade(red), shade(green), shade(blue), 255];
  });
}

export abstract class Projects {
  protected readonly projects: Project[] = [];

  /** Lists a project with its first version, and gives that: `add({ slug: 'lanterns' }, { requires: ['wicks'] })`. */
  add(options: ProjectOptions, version: VersionOptions = {}): Version {
    const title = options.title ?? options.slug.replaceAll('-', ' ').replace(/\b\w/g, (first) => first.toUpperCase());
    const defaults = {
      kind: 'mod',
      summary: `All about ${title}.`,
      body: '',
      author: 'Alex',
      downloads: 1200,
    } as const;
    this.projects.push({ ...defaults, title, ...options, versions: [] });
    return this.publish(options.slug, version);
  }

  /** Adds a version that is newer than the project's others. By default it is for the latest release, on Fabric. */
  publish(slug: string, { content, ...options }: VersionOptions = {}): Version {
    const project = this.projects.find((each) => each.slug === slug);
    if (!project) throw new Error(`No project ${slug} has been added`);
    const { kind, title, versions } = project;
    const number = options.number ?? `1.${versions.length}.0`;
    const bytes = bytesOf(
      content ??
        (kind === 'mod'
          ? modJar({ id: slug, name: title, version: number })
          : zip({ 'pack.mcmeta': { pack: { pack_format: 34, description: `${title} ${number}` } } })),
    );
    const version: Version = {
      channel: 'release',
      mc: [latestRelease],
      loaders: kind === 'mod' || kind === 'modpack' ? ['fabric'] : [],
      requires: [],
      incompatible: [],
      blocked: false,
      published: new Date(firstPublished + versions.length * dayMs).toISOString(),
      fileName: `${slug}-${number}.${kind === 'mod' ? 'jar' : 'zip'}`,
      ...options,
      project,
      number,
      bytes,
      sha1: digest('sha1', bytes),
    };
    versions.unshift(version);
    return version;
  }

  protected get versions(): Version[] {
    return this.projects.flatMap((project) => project.versions);
  }

  /** The most downloaded first. */
  protected search(filter: Filter): Project[] {
    const text = filter.text?.toLowerCase() ?? '';
    return this.projects
      .filter(
        ({ slug, title, kind }) => `${slug} ${title}`.toLowerCase().includes(text) && accepts(filter.kinds, [kind]),
      )
      .filter((project) => versionsFor(project, filter).length > 0)
      .sort((a, b) => b.downloads - a.downloads);
  }

  /** For each known SHA-1 its version or, given a filter, the newest version of the same project that passes it. */
  protected byHash(sha1s: string[], record: (version: Version) => object, newest?: Filter): Record<string, object> {
    const answers = sha1s.flatMap((sha1) => {
      const known = this.versions.find((version) => version.sha1 === sha1);
      const answer = known && newest ? versionsFor(known.project, newest)[0] : known;
      return answer ? [[sha1, record(answer)] as const] : [];
    });
    return Object.fromEntries(answers);
  }
}
