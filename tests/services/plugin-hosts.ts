import { digest } from './formats';
import type { Services } from './services';

const hangarApi = 'https://hangar.papermc.io/api/v1';
const spigetApi = 'https://api.spiget.org/v2';
const polymartApi = 'https://api.polymart.org/v1';

interface HostedPlugin {
  name: string;
  jar: Buffer;
  /** On Spiget: sold, or only a link to another site. */
  premium?: boolean;
  external?: boolean;
}

/** Hangar, Spiget and Polymart, each with the same plugins. */
export class PluginHosts {
  private readonly plugins: HostedPlugin[] = [];

  constructor(services: Services) {
    const matching = (q: string | null) =>
      this.plugins.filter(({ name }) => !q || name.toLowerCase().includes(q.toLowerCase()));
    const numbered = (name: string) => this.plugins.findIndex((plugin) => plugin.name === name) + 1;
    const slug = (name: string) => name.toLowerCase();
    const resource = (plugin: HostedPlugin) => ({
      id: numbered(plugin.name),
      name: plugin.name,
      tag: `${plugin.name} on Spigot`,
      downloads: 40,
      premium: plugin.premium ?? false,
      external: plugin.external ?? false,
      file: { type: plugin.external ? 'external' : '.jar' },
      version: { id: 9000 + numbered(plugin.name) },
    });

    services.route(`GET ${hangarApi}/projects`, (request) => ({
      result: matching(request.url.searchParams.get('q')).map(({ name }) => ({
        name,
        namespace: { owner: 'Makers', slug: slug(name) },
        description: `${name} on Hangar`,
        avatarUrl: '',
        stats: { downloads: 12 },
      })),
    }));
    services.route(`GET ${hangarApi}/projects/:slug/versions`, (request, { slug: asked }) => {
      const platform = request.url.searchParams.get('platform') ?? 'PAPER';
      return {
        result: this.plugins
          .filter(({ name }) => slug(name) === asked)
          .map(({ name, jar }) => ({
            id: 77,
            name: '1.0',
            downloads: {
              [platform]: {
                downloadUrl: `${hangarApi}/projects/${slug(name)}/versions/1.0/${platform}/download`,
                fileInfo: { name: `${name}-1.0.jar`, sha256Hash: digest('sha256', jar).toUpperCase() },
              },
            },
          })),
      };
    });
    services.route(
      `GET ${hangarApi}/projects/:slug/versions/1.0/:platform/download`,
      (_, { slug: asked }) => this.plugins.find(({ name }) => slug(name) === asked)?.jar,
    );

    services.route(`GET ${spigetApi}/search/resources/:q`, (_, { q = '' }) => matching(q).map(resource));
    services.route(`GET ${spigetApi}/resources/:id`, (_, { id }) => {
      const plugin = this.plugins[Number(id) - 1];
      return plugin && resource(plugin);
    });
    services.route(`GET ${spigetApi}/resources/free`, () => matching(null).map(resource));
    services.route(`GET ${spigetApi}/resources/:id/download`, (_, { id }) => this.plugins[Number(id) - 1]?.jar);

    services.route(`GET ${polymartApi}/search`, (request) => ({
      response: {
        result: matching(request.url.searchParams.get('query')).map(({ name }) => ({
          id: numbered(name),
          title: name,
          subtitle: `${name} on Polymart`,
          url: `https://polymart.org/resource/${slug(name)}.${numbered(name)}?ref=search`,
        })),
      },
    }));
  }

  add(plugin: HostedPlugin): void {
    this.plugins.push(plugin);
  }
}
