import { gameClasses } from '../game/build';
import { mavenPath, zip } from './formats';
import type { Services } from './services';

export const stableFabricLoader = '0.16.5';

const meta = 'https://meta.fabricmc.net/v2';
const maven = 'https://maven.fabricmc.net/';
const loaders = [
  { version: '0.17.0-beta.1', stable: false },
  { version: stableFabricLoader, stable: true },
  { version: '0.15.11', stable: false },
];

/** Like the real one, this Fabric begins with game version 1.14. */
const supports = (game: string) => !/^1\.(\d|1[0-3])(\.|$)/.test(game);

/** Fabric's metadata service and Maven repository, with the stand-in game's loader. */
export async function serveFabric(services: Services): Promise<void> {
  const { loader: classes } = await gameClasses();

  services.route(`GET ${meta}/versions/loader/:game`, (_, { game = '' }) =>
    (supports(game) ? loaders : []).map((loader) => ({
      loader: { separator: '.', build: 1, maven: `net.fabricmc:fabric-loader:${loader.version}`, ...loader },
      intermediary: { maven: `net.fabricmc:intermediary:${game}`, version: game, stable: true },
    })),
  );

  services.route(`GET ${meta}/versions/loader/:game/:loader/profile/json`, (_, { game = '', loader }) => {
    if (!supports(game) || !loaders.some(({ version }) => version === loader)) return undefined;
    const serve = (name: string, jar: Buffer) => ({ name, ...services.file(maven + mavenPath(name), jar), url: maven });
    const mappings = serve(`net.fabricmc:intermediary:${game}`, zip({ 'mappings/mappings.tiny': game }));
    // The real profiles give no digest for the loader's own jar.
    const { name } = serve(`net.fabricmc:fabric-loader:${loader}`, zip(classes));
    return {
      id: `fabric-loader-${loader}-${game}`,
      inheritsFrom: game,
      type: 'release',
      time: '2024-09-01T12:00:00+0000',
      releaseTime: '2024-09-01T12:00:00+0000',
      mainClass: 'standin.Loader',
      arguments: { game: [], jvm: ['-DFabricMcEmu= net.minecraft.client.main.Main '] },
      libraries: [mappings, { name, url: maven }],
    };
  });
}
