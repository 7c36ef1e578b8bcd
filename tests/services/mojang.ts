import { gameClasses } from '../game/build';
import { type Content, digest, mavenPath, zip } from './formats';
import { serveRuntimeFiles } from './java-runtime';
import type { Download, Services } from './services';

export const latestRelease = '1.21.1';

/** Each of them is in truth the one runtime of `java-runtime.ts`. */
const javaComponents = {
  8: { component: 'jre-legacy', name: '8u202' },
  17: { component: 'java-runtime-gamma', name: '17.0.15' },
  21: { component: 'java-runtime-delta', name: '21.0.7' },
};

export interface VersionOptions {
  id: string;
  type?: 'release' | 'snapshot' | 'old_beta' | 'old_alpha';
  /** The day of release, which orders the manifest. */
  released?: string;
  java?: keyof typeof javaComponents;
  /** "modern": argument lists and natives on the class path. "classic": one argument line and natives to unpack.
   *  "ancient": also no log configuration, and assets by name. */
  era?: 'modern' | 'classic' | 'ancient';
  /** Asset names with their content, in place of the usual few. */
  assets?: Record<string, Content>;
  /** Keys to add to the version's document, or to replace in it. */
  document?: object;
}

const usualVersions: VersionOptions[] = [
  { id: '24w33a', type: 'snapshot', released: '2024-08-15' },
  { id: latestRelease, released: '2024-08-08' },
  { id: '1.20.1', released: '2023-06-12', java: 17 },
  { id: '1.12.2', released: '2017-09-18', java: 8, era: 'classic' },
  { id: '1.5.2', released: '2013-04-25', java: 8, era: 'ancient' },
];

const usualAssets = {
  'icons/icon_16x16.png': 'a small icon',
  'minecraft/lang/de_de.json': { 'menu.quit': 'Spiel beenden' },
  'minecraft/sounds/random/click.ogg': 'a click',
  'minecraft/sounds/ui/click.ogg': 'a click',
};

const accountArguments =
  '--username ${auth_player_name} --version ${version_name} --gameDir ${game_directory} --assetsDir ${assets_root} ' +
  '--assetIndex ${assets_index_name} --uuid ${auth_uuid} --accessToken ${auth_access_token} --userType ${user_type} ' +
  '--versionType ${version_type}';

const onlyOn = (name: string) => [{ action: 'allow', os: { name } }];
const withFeature = (feature: string, ...value: string[]) => ({
  rules: [{ action: 'allow', features: { [feature]: true } }],
  value,
});

const argumentsOf = {
  modern: {
    arguments: {
      game: [
        ...accountArguments.split(' '),
        withFeature('is_demo_user', '--demo'),
        withFeature('has_custom_resolution', '--width', '${resolution_width}', '--height', '${resolution_height}'),
        withFeature('has_quick_plays_support', '--quickPlayPath', '${quickPlayPath}'),
        withFeature('is_quick_play_singleplayer', '--quickPlaySingleplayer', '${quickPlaySingleplayer}'),
        withFeature('is_quick_play_multiplayer', '--quickPlayMultiplayer', '${quickPlayMultiplayer}'),
      ],
      jvm: [
        { rules: onlyOn('osx'), value: ['-XstartOnFirstThread'] },
        '-Djava.library.path=${natives_directory}',
        '-Dminecraft.launcher.brand=${launcher_name}',
        '-Dminecraft.launcher.version=${launcher_version}',
        '-cp',
        '${classpath}',
      ],
    },
  },
  classic: { minecraftArguments: accountArguments },
  ancient: {
    minecraftArguments: '${auth_player_name} ${auth_session} --gameDir ${game_directory} --assetsDir ${game_assets}',
  },
};

interface ManifestEntry {
  id: string;
  type: string;
  releaseTime: string;
}

/** The game maker's hosts: versions of the stand-in game with their libraries and assets, and Java runtimes. */
export class Mojang {
  private readonly versions = new Map<string, ManifestEntry>();
  private javaIndex?: Promise<object>;

  private constructor(
    private readonly services: Services,
    private readonly classes: Record<string, Content>,
  ) {
    services.route('GET https://piston-meta.mojang.com/mc/game/version_manifest_v2.json', () => this.manifest());
    services.route(
      'GET https://launchermeta.mojang.com/v1/products/java-runtime/:id/all.json',
      () => (this.javaIndex ??= this.serveJava()),
    );
    for (const version of usualVersions) this.addVersion(version);
  }

  static async start(services: Services): Promise<Mojang> {
    return new Mojang(services, (await gameClasses()).game);
  }

  /** Publishes a version, or replaces the one of that id. A launcher may keep an earlier manifest for ten minutes. */
  addVersion({ id, type = 'release', released = '2020-01-01', java = 21, era = 'modern', ...more }: VersionOptions) {
    const releaseTime = `${released}T12:00:00+00:00`;
    const { url, sha1 } = this.package(`${id}.json`, {
      id,
      type,
      time: releaseTime,
      releaseTime,
      mainClass: 'standin.Game',
      javaVersion: { component: javaComponents[java].component, majorVersion: java },
      ...argumentsOf[era],
      ...this.assets(id, more.assets ?? usualAssets, era === 'ancient'),
      // The game's own worlds say which format they are in; 3955 is that of the latest release.
      downloads: {
        client: this.object('client.jar', zip({ ...this.classes, 'version.json': { id, world_version: 3955 } })),
      },
      libraries: era === 'modern' ? this.modernLibraries() : this.classicLibraries(),
      logging: era === 'ancient' ? undefined : this.logging(),
      ...more.document,
    });
    const entry = { id, type, url, sha1, time: releaseTime, releaseTime, complianceLevel: 1 };
    this.versions.set(id, entry);
  }

  /** Serves a game file, such as a server jar for `VersionOptions.document`. */
  object(name: string, content: Content): Download {
    return this.services.file(`https://piston-data.mojang.com/v1/objects/${digest('sha1', content)}/${name}`, content);
  }

  private package(name: string, content: Content): Download {
    return this.services.file(`https://piston-meta.mojang.com/v1/packages/${digest('sha1', content)}/${name}`, content);
  }

  private manifest() {
    const versions = [...this.versions.values()].sort((a, b) => b.releaseTime.localeCompare(a.releaseTime));
    return {
      latest: { release: versions.find(({ type }) => type === 'release')?.id, snapshot: versions[0]?.id },
      versions,
    };
  }

  private assets(id: string, contents: Record<string, Content>, byName: boolean) {
    const objects: Record<string, { hash: string; size: number }> = {};
    let totalSize = 0;
    for (const [name, content] of Object.entries(contents)) {
      const hash = digest('sha1', content);
      const { size } = this.services.file(
        `https://resources.download.minecraft.net/${hash.slice(0, 2)}/${hash}`,
        content,
      );
      objects[name] = { hash, size };
      totalSize += size;
    }
    const index = this.package(`${id}.json`, { objects, map_to_resources: byName || undefined });
    return { assets: id, assetIndex: { id, totalSize, ...index } };
  }

  private artifact(name: string, files: Record<string, Content> = {}) {
    const path = mavenPath(name);
    const jar = zip({ 'META-INF/MANIFEST.MF': `Implementation-Title: ${name}\n`, ...files });
    return { path, ...this.services.file(`https://libraries.minecraft.net/${path}`, jar) };
  }

  private library(name: string, rules?: object[]) {
    return { name, downloads: { artifact: this.artifact(name) }, rules };
  }

  private modernLibraries() {
    const lwjgl = 'org.lwjgl:lwjgl:3.3.3';
    return [
      this.library('com.mojang:brigadier:1.3.10'),
      this.library(lwjgl),
      this.library(`${lwjgl}:natives-linux`, onlyOn('linux')),
      this.library(`${lwjgl}:natives-macos`, onlyOn('osx')),
      this.library(`${lwjgl}:natives-windows`, onlyOn('windows')),
    ];
  }

  private classicLibraries() {
    const name = 'org.lwjgl.lwjgl:lwjgl-platform:2.9.4';
    const classifiers = {
      'natives-linux': this.artifact(`${name}:natives-linux`, { 'liblwjgl64.so': 'native code' }),
      'natives-windows': this.artifact(`${name}:natives-windows`, { 'lwjgl64.dll': 'native code' }),
    };
    const natives = { linux: 'natives-linux', windows: 'natives-windows' };
    return [
      this.library('org.lwjgl.lwjgl:lwjgl:2.9.4'),
      { name, downloads: { classifiers }, natives, extract: { exclude: ['META-INF/'] } },
    ];
  }

  private logging() {
    const id = 'client-1.12.xml';
    const file = { id, ...this.object(id, '<Configuration status="WARN"/>') };
    return { client: { argument: '-Dlog4j.configurationFile=${path}', file, type: 'log4j2-xml' } };
  }

  private async serveJava() {
    const manifest = this.package('manifest.json', await serveRuntimeFiles(this.services));
    const entries = Object.values(javaComponents).map(({ component, name }) => {
      const version = { name, released: '2025-05-19T08:30:12+00:00' };
      return [component, [{ availability: { group: 1, progress: 100 }, manifest, version }]] as const;
    });
    return { gamecore: {}, linux: { ...Object.fromEntries(entries), 'minecraft-java-exe': [] } };
  }
}
