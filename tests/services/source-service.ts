import type { Services } from './services';

/** Where tests that set `Q7_SRC_URL` find the source service. */
export const sourceService = 'https://src.korvane.test/v1';

interface ServerBuild {
  url: string;
  filename?: string;
  sha1?: string;
  kind?: string;
  args?: string[];
  java?: number;
}

/** Our source service, with the builds that a test gives it; every source is on. */
export function serveSource(services: Services, builds: Record<string, Record<string, ServerBuild>>): void {
  services.route(`GET ${sourceService}/`, () => ({ sources: [] }));
  services.route(`GET ${sourceService}/server/:software/versions`, (_, { software = '' }) => ({
    versions: Object.keys(builds[software] ?? {}),
  }));
  services.route(`GET ${sourceService}/server/:software/build`, (request, { software = '' }) => {
    const mc = request.url.searchParams.get('mc') ?? '';
    const build = builds[software]?.[mc];
    return build && { software, mc, build: '1', ...build };
  });
}
