import { join } from 'node:path';
import { runTool } from '../../services/cache';
import type { Desktop } from './desktop';
import { buildDir } from './launcher';
import type { Program } from './program';
import { until } from './until';

const itemPath = '/StatusNotifierItem';
const itemInterface = 'org.kde.StatusNotifierItem';

/** Gives a desktop a tray, which it has not by default, and uses the launcher's icon in it as a player would. */
export class Tray {
  private constructor(
    private readonly desktop: Desktop,
    private readonly host: Program,
  ) {}

  static async start(desktop: Desktop): Promise<Tray> {
    const host = desktop.spawn([join(buildDir, 'test-tray-host')]);
    await host.firstLine();
    return new Tray(desktop, host);
  }

  /** The bus name of the icon, while there is one. */
  get icon(): string | undefined {
    return /added (\S+)\n$/.exec(this.host.stdout)?.[1];
  }

  async tooltip(): Promise<string | undefined> {
    const tooltip = await this.call(itemPath, 'org.freedesktop.DBus.Properties.Get', itemInterface, 'ToolTip');
    return /\[\], '(.*?)'/.exec(tooltip)?.[1];
  }

  async click(): Promise<void> {
    await this.call(itemPath, `${itemInterface}.Activate`, '0', '0');
  }

  async choose(label: string): Promise<void> {
    const menuPath = `${itemPath}/Menu`;
    const layout = await this.call(menuPath, 'com.canonical.dbusmenu.GetLayout', '0', '1', "['label']");
    const id = [...layout.matchAll(/(\d+), \{'label': <'(.*?)'>/g)].find((entry) => entry[2] === label)?.[1];
    if (!id) throw new Error(`The tray's menu has no "${label}": ${layout}`);
    // A launcher that is told to quit may be gone before it has answered.
    await this.call(menuPath, 'com.canonical.dbusmenu.Event', id, 'clicked', '<0>', '0').catch(() => undefined);
  }

  private async call(path: string, method: string, ...args: string[]): Promise<string> {
    const icon = await until('the tray icon', () => this.icon);
    const target = ['--session', '--dest', icon, '--object-path', path, '--method', method];
    return (await runTool('gdbus', ['call', ...target, ...args], { env: this.desktop.env })).stdout;
  }
}
