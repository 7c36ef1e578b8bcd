import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { runTool } from '../../services/cache';
import { bytesOf, type Content, png } from '../../services/formats';
import { type Environment, processesWith, Program, type RunningProcess } from './program';
import { until } from './until';

/** A session bus that starts no services, so that no tray, keyring or portal of the real desktop can answer. */
const busConfiguration = (socket: string) => `<busconfig>
  <type>session</type>
  <listen>unix:path=${socket}</listen>
  <policy context="default"><allow own="*"/><allow send_destination="*"/><allow receive_sender="*"/></policy>
</busconfig>`;

/** A player's machine, in one temporary folder: a home, an X display with a window manager, and a session bus. */
export class Desktop {
  /** What every program here starts with. Changes hold for those started later. */
  readonly env: Environment;
  private readonly helpers: Program[] = [];

  private constructor(
    private readonly root: string,
    network: Environment,
  ) {
    this.env = {
      PATH: `${this.path('bin')}:${process.env.PATH}`,
      HOME: this.path('home'),
      TMPDIR: this.path('tmp'),
      XDG_RUNTIME_DIR: this.path('run'),
      Q7_HOME: this.path('data'),
      // The launcher's own update check waits for a test that asks for it.
      Q7_UPDATE_DELAY_MS: String(24 * 60 * 60 * 1000),
      Q7_CRASH_RULES_DELAY_MS: String(24 * 60 * 60 * 1000),
      LANG: 'C.UTF-8',
      NO_AT_BRIDGE: '1',
      WEBKIT_A11Y_BUS_ADDRESS: '',
      // Software rendering would otherwise start a thread for each processor, in each test that runs.
      LP_NUM_THREADS: '2',
      // Mesa's software GL is not safe for WebKit's painting threads: the compositor's context reads the scenes of
      // the painters' contexts while they free them, and the web process dies, mostly while the window is resized.
      // Painting on the processor leaves the compositor as the one thread that draws with GL.
      WEBKIT_SKIA_ENABLE_CPU_RENDERING: '1',
      KVN_TEST_DESKTOP: root,
      ...network,
    };
  }

  static async start(network: Environment): Promise<Desktop> {
    const desktop = new Desktop(await mkdtemp(join(tmpdir(), 'kvn-e2e-')), network);
    await Promise.all(['bin', 'home', 'tmp', 'run'].map((name) => mkdir(desktop.path(name), { mode: 0o700 })));
    await writeFile(desktop.path('bin/xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${desktop.path('opened')}'\n`, {
      mode: 0o755,
    });
    await Promise.all([desktop.startDisplay(), desktop.startBus()]);
    return desktop;
  }

  /** Ends all that was started here, games that were left running included, and removes the folder. */
  async stop(): Promise<void> {
    const others = () => this.processes().filter(({ pid }) => !this.helpers.some((helper) => helper.pid === pid));
    await until('the programs to end', () => others().filter(({ pid }) => process.kill(pid, 'SIGKILL')).length === 0);
    for (const helper of this.helpers) helper.signal('SIGTERM');
    await Promise.all(this.helpers.map((helper) => helper.ended()));
    await rm(this.root, { recursive: true, maxRetries: 5 });
  }

  /** A place in the temporary folder. The user's home is "home", and the launcher's data folder "data". */
  path(...names: string[]): string {
    return join(this.root, ...names);
  }

  /** Writes a file, at a path that is absolute or relative to the temporary folder, and gives its absolute path. */
  async write(path: string, content: Content): Promise<string> {
    const file = resolve(this.root, path);
    await mkdir(dirname(file), { recursive: true });
    await writeFile(file, bytesOf(content));
    return file;
  }

  spawn(command: string[], env: Environment = {}): Program {
    return new Program(command, { ...this.env, ...env });
  }

  /** What runs on this desktop, whoever started it. */
  processes(): RunningProcess[] {
    return processesWith(`KVN_TEST_DESKTOP=${this.root}`);
  }

  /** The links and folders that were handed to the desktop to open, oldest first. */
  async opened(): Promise<string[]> {
    return (await readFile(this.path('opened'), 'utf8').catch(() => '')).split('\n').slice(0, -1);
  }

  /** Real input and window handling: `xdotool('mousemove', 10, 20, 'click', 1)`. */
  async xdotool(...args: (string | number)[]): Promise<string> {
    return (await runTool('xdotool', args.map(String), { env: this.env })).stdout.trim();
  }

  /** The X ids of the visible windows of a process. */
  async windowsOf(pid: number): Promise<string[]> {
    const found = await this.xdotool('search', '--onlyvisible', '--pid', pid).catch(() => '');
    return found.split('\n').filter(Boolean);
  }

  /** The whole screen as a PNG, with all that is no web page: the splash, dialogs, the game's window. */
  async capture(): Promise<Buffer> {
    const { width, height, colour } = await this.screen();
    return png(width, height, (x, y) => [...colour(x, y), 255]);
  }

  /** The screen as it is now: its size, and the red, green and blue of each pixel. */
  async screen() {
    const dump = await readFile(this.path('run/Xvfb_screen0'));
    const field = (index: number) => dump.readUInt32BE(4 * index);
    const [headerSize, width, height, rowLength, colourCount] = [field(0), field(4), field(5), field(12), field(19)];
    const colourSize = 12;
    const pixels = dump.subarray(headerSize + colourCount * colourSize);
    const colour = (x: number, y: number): [number, number, number] => {
      const blue = y * rowLength + 4 * x;
      return [pixels[blue + 2]!, pixels[blue + 1]!, pixels[blue]!];
    };
    return { width, height, colour };
  }

  private startHelper(...command: string[]): Program {
    const helper = this.spawn(command);
    this.helpers.push(helper);
    return helper;
  }

  private async startDisplay(): Promise<void> {
    const screen = ['-screen', '0', '1600x1000x24', '-fbdir', this.path('run')];
    const server = this.startHelper('Xvfb', '-displayfd', '1', '-nolisten', 'tcp', '-noreset', ...screen);
    this.env.DISPLAY = `:${await server.firstLine()}`;
    const ready = this.path('run/window-manager');
    this.spawn(['openbox', '--sm-disable', '--startup', `touch ${ready}`]);
    await until('the window manager', () => existsSync(ready));
  }

  private async startBus(): Promise<void> {
    const configuration = await this.write('run/bus.conf', busConfiguration(this.path('run/bus')));
    const bus = this.startHelper('dbus-daemon', '--nofork', '--print-address', `--config-file=${configuration}`);
    this.env.DBUS_SESSION_BUS_ADDRESS = await bus.firstLine();
  }
}
