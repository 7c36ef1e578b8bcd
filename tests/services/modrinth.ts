import { digest } from './formats';
import { jsonOf } from './http';
import { iconOf, type Project, Projects, supported, type Version, versionsFor } from './projects';
import type { Request, Services } from './services';

export const modrinthApi = 'https://api.modrinth.com/v2';
const cdn = 'https://cdn.modrinth.com/data';

const idOf = (text: string) =>
  Buffer.from(digest('md5', text), 'hex').toString('base64').replace(/\W/g, '').slice(0, 8);

export const modrinthId = (slug: string) => idOf(slug);
const projectIdOf = (project: Project) => project.id ?? modrinthId(project.slug);
const modrinthVersionId = ({ id, project, fileName }: Version) => id ?? idOf(`${project.slug}/${fileName}`);

export function modrinthFileUrl(version: Version): string {
  const folder = `${cdn}/${projectIdOf(version.project)}/versions/${modrinthVersionId(version)}`;
  return `${folder}/${encodeURIComponent(version.fileName)}`;
}

const listParam = <Item = string>({ url }: Request, name: string) =>
  JSON.parse(url.searchParams.get(name) ?? '[]') as Item[];

function summaryOf(project: Project) {
  const { slug, title, summary, kind, downloads } = project;
  const icon = `${cdn}/${projectIdOf(project)}/icon.png`;
  return { slug, title, description: summary, project_type: kind, downloads, icon_url: icon, color: null };
}

const followersOf = ({ downloads }: Project) => Math.floor(downloads / 400);

function hitRecord(project: Project) {
  return {
    ...summaryOf(project),
    project_id: projectIdOf(project),
    author: project.author,
    categories: ['utility', ...supported(project, 'loaders')],
    versions: supported(project, 'mc'),
    follows: followersOf(project),
    date_modified: project.versions[0]?.published,
  };
}

function projectRecord(project: Project) {
  return {
    ...summaryOf(project),
    id: projectIdOf(project),
    status: 'approved',
    body: project.body,
    body_url: null,
    categories: ['utility'],
    loaders: supported(project, 'loaders'),
    game_versions: supported(project, 'mc'),
    versions: project.versions.map(modrinthVersionId).reverse(),
    followers: followersOf(project),
    updated: project.versions[0]?.published,
    gallery: [],
  };
}

/** `projectId` gives the id of a project that a version names by its slug. */
function versionRecordOf(version: Version, projectId: (slug: string) => string) {
  const { project, number, bytes, sha1, fileName } = version;
  const dependencies = (slugs: string[], type: string) =>
    slugs.map((slug) => ({ version_id: null, project_id: projectId(slug), file_name: null, dependency_type: type }));
  const hashes = { sha512: digest('sha512', bytes), sha1 };
  return {
    id: modrinthVersionId(version),
    project_id: projectIdOf(project),
    name: `${project.title} ${number}`,
    version_number: number,
    version_type: version.channel,
    game_versions: version.mc,
    loaders: version.loaders,
    date_published: version.published,
    downloads: project.downloads,
    status: 'listed',
    changelog_url: null,
    files: [
      { hashes, url: modrinthFileUrl(version), filename: fileName, primary: true, size: bytes.length, file_type: null },
    ],
    dependencies: [
      ...dependencies(version.requires, 'required'),
      ...dependencies(version.incompatible, 'incompatible'),
    ],
  };
}

/** Modrinth's API and file host. */
export class Modrinth extends Projects {
  constructor(services: Services) {
    super();
    const versionRecord = (version: Version) => versionRecordOf(version, (slug) => this.idOfSlug(slug));
    services.route(`GET ${modrinthApi}/search`, (request) => this.searchPage(request));
    services.route(`GET ${modrinthApi}/project/:id`, (_, { id }) => this.projectsOf([id]).map(projectRecord)[0]);
    services.route(`GET ${modrinthApi}/version/:id`, (_, { id }) => this.versionsOf([id]).map(versionRecord)[0]);
    services.route(`GET ${modrinthApi}/projects`, (ask) => this.projectsOf(listParam(ask, 'ids')).map(projectRecord));
    services.route(`GET ${modrinthApi}/versions`, (ask) => this.versionsOf(listParam(ask, 'ids')).map(versionRecord));

    services.route(`GET ${modrinthApi}/project/:id/version`, (request, { id }) => {
      const filter = { mc: listParam(request, 'game_versions'), loaders: listParam(request, 'loaders') };
      return this.projectsOf([id]).map((project) => versionsFor(project, filter).map(versionRecord))[0];
    });
    services.route(`POST ${modrinthApi}/version_files`, (request) =>
      this.byHash(jsonOf<{ hashes: string[] }>(request).hashes, versionRecord),
    );
    services.route(`POST ${modrinthApi}/version_files/update`, (request) => {
      const asked = jsonOf<Record<'hashes' | 'game_versions' | 'loaders', string[]>>(request);
      return this.byHash(asked.hashes, versionRecord, { mc: asked.game_versions, loaders: asked.loaders });
    });

    services.route(`GET ${cdn}/:id/icon.png`, (_, { id }) => this.projectsOf([id]).map(({ slug }) => iconOf(slug))[0]);
    services.route(`GET ${cdn}/:project/versions/:id/:name`, (_, { id }) => this.versionsOf([id])[0]?.bytes);
  }

  private projectsOf(idsOrSlugs: (string | undefined)[]): Project[] {
    return this.projects.filter((project) =>
      [project.slug, projectIdOf(project)].some((id) => idsOrSlugs.includes(id)),
    );
  }

  private idOfSlug(slug: string): string {
    const project = this.projects.find((each) => each.slug === slug);
    return project ? projectIdOf(project) : modrinthId(slug);
  }

  private versionsOf(ids: (string | undefined)[]): Version[] {
    return this.versions.filter((version) => ids.includes(modrinthVersionId(version)));
  }

  private searchPage(request: Request) {
    const asked = request.url.searchParams;
    const facets = listParam<string[]>(request, 'facets').flat();
    const facet = (name: string) => facets.filter((one) => one.startsWith(`${name}:`)).map((one) => one.split(':')[1]!);
    const found = this.search({
      text: asked.get('query'),
      kinds: facet('project_type'),
      mc: facet('versions'),
      loaders: facet('categories'),
    });
    const [offset, limit] = [Number(asked.get('offset')), Number(asked.get('limit'))];
    return { hits: found.slice(offset, offset + limit).map(hitRecord), offset, limit, total_hits: found.length };
  }
}
