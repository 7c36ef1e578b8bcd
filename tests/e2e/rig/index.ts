import { test as base } from 'vitest';
import { Catalog } from '../../services/catalog';
import { CurseForge } from '../../services/curseforge';
import { serveFabric } from '../../services/fabric';
import { Modrinth } from '../../services/modrinth';
import { Mojang } from '../../services/mojang';
import { Services } from '../../services/services';
import { Desktop } from './desktop';
import { Launcher } from './launcher';
import { saveScreenshot } from './page';

export { expect } from 'vitest';
export { Game, modJar } from '../../game/game';
export { digest, png, zip } from '../../services/formats';
export { Reply } from '../../services/services';
export { buildDir } from './launcher';
export { saveScreenshot } from './page';
export { isRunning } from './program';
export { until } from './until';
export { Desktop, Launcher, Services };

interface Fixtures {
  services: Services;
  mojang: Mojang;
  /** These three begin empty, and answer only in a test that names them. */
  modrinth: Modrinth;
  curseForge: CurseForge;
  catalog: Catalog;
  desktop: Desktop;
  /** Not yet started, for a test that prepares something first or gives `start` options. */
  stoppedLauncher: Launcher;
  /** The same one, started on an empty data folder. */
  launcher: Launcher;
}

/** Each test gets what it names, all of it new. Wherever there is a launcher, Mojang's and Fabric's hosts answer. */
export const test = base.extend<Fixtures>({
  // eslint-disable-next-line no-empty-pattern -- Vitest reads what a fixture needs from this pattern
  services: async ({}, use) => {
    const services = await Services.start();
    await use(services);
    services.stop();
  },

  mojang: async ({ services }, use) => {
    await serveFabric(services);
    await use(await Mojang.start(services));
  },

  modrinth: ({ services }, use) => use(new Modrinth(services)),
  curseForge: ({ services }, use) => use(new CurseForge(services)),
  catalog: ({ services }, use) => use(new Catalog(services)),

  desktop: async ({ services }, use) => {
    const desktop = await Desktop.start(services.environment);
    await use(desktop);
    await desktop.stop();
  },

  // eslint-disable-next-line @typescript-eslint/no-unused-vars -- naming `mojang` starts it
  stoppedLauncher: async ({ desktop, mojang: _, task }, use) => {
    const launcher = new Launcher(desktop);
    await use(launcher);
    if (task.result?.state !== 'fail') return;
    const screen = await saveScreenshot(`failed-${task.name.slice(0, 80)}`, await desktop.capture());
    console.error(
      `The screen at the failure: ${screen}\nThe launcher's output:\n${launcher.program?.stderr.slice(-4000)}`,
    );
  },

  launcher: async ({ stoppedLauncher }, use) => {
    await use(await stoppedLauncher.start());
  },
});
