import { join } from 'node:path';
import { Game, type GameReport, type Order } from '../../game/game';
import type { TaskInfo } from '../../../frontend/src/api/generated';
import { latestRelease } from '../../services/mojang';
import type { Launcher } from './launcher';
import { until } from './until';

interface InstanceOptions {
  name?: string;
  mc?: string;
  loader?: 'vanilla' | 'fabric' | 'quilt' | 'forge' | 'neoforge';
}

/** An instance of the stand-in game. */
export class Instance {
  readonly game: Game;

  /** `home` is the data folder, when it is not the one that the launcher was started with. */
  constructor(
    private readonly launcher: Launcher,
    readonly id: string,
    private readonly home?: string,
  ) {
    this.game = new Game(this.path());
  }

  /** A place in its game folder. */
  path(...names: string[]): string {
    const game = ['instances', this.id, 'minecraft', ...names];
    return this.home ? join(this.home, ...game) : this.launcher.path(...game);
  }

  /** Starts the game, after `Game.onStart` when there are orders, and gives the id of the job. */
  async launch(...orders: Order[]): Promise<number> {
    if (orders.length > 0) await this.game.onStart(...orders);
    return this.launcher.invoke('play', { id: this.id });
  }

  /** The same for a game that keeps running: returns once it has reported. */
  async play(...orders: Order[]): Promise<{ job: TaskInfo; report: GameReport }> {
    const job = await this.launcher.job(await this.launch(...orders), 'playing');
    const report = await until("the game's report", async () => {
      const latest = await this.game.report();
      return latest?.pid === job.pid && latest;
    });
    return { job, report };
  }
}

/** Takes the launcher past its first run, as the guest Steve, and makes an instance that is not yet installed. */
export async function createInstance(launcher: Launcher, options: InstanceOptions = {}): Promise<Instance> {
  const { name = 'Survival', mc = latestRelease, loader = 'vanilla' } = options;
  if (!(await launcher.invoke('get_settings')).nick) await launcher.invoke('set_nick', { nick: 'Steve' });
  const { id } = await launcher.invoke('create_instance', { req: { name, mc, loader, loaderVersion: null } });
  await launcher.invoke('set_settings', { patch: { selectedInstance: id } });
  await launcher.reload();
  return new Instance(launcher, id);
}

/** The same, installed and ready to play. */
export async function installInstance(launcher: Launcher, options?: InstanceOptions): Promise<Instance> {
  const instance = await createInstance(launcher, options);
  await launcher.job(await launcher.invoke('install_instance', { id: instance.id }));
  return instance;
}
