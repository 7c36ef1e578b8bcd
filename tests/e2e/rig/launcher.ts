import { join, resolve } from 'node:path';
import type { Commands, ErrorInfo, Events, TaskInfo } from '../../../frontend/src/api/generated';
import { projectDir } from '../../services/cache';
import { answerOf, recordedEvents, startCall, startRecording } from './bridge';
import type { Desktop } from './desktop';
import { Page } from './page';
import type { Environment, Program } from './program';
import { Hopeless, until } from './until';
import { inspectorPort, privateAddress, WebDriver } from './webdriver';

export const buildDir = resolve(projectDir, process.env.KVN_BUILD_DIR ?? 'build/release');

interface StartOptions {
  args?: string[];
  /** On top of the desktop's; `undefined` unsets a variable. */
  env?: Environment;
  executable?: string;
  /** A program that starts the executable, such as `['setarch', 'i686']`; it must take the process's place. */
  under?: string[];
}

type Args<Name extends keyof Commands> =
  Record<string, never> extends Commands[Name]['args']
    ? [args?: Commands[Name]['args']]
    : [args: Commands[Name]['args']];

/** The real executable on a `Desktop`, with its main window under WebDriver's control while it runs. */
export class Launcher extends Page {
  /** Of the latest start: its pid, output and exit code. */
  program!: Program;
  driver!: WebDriver;
  private readonly address = privateAddress();
  private options: StartOptions = {};

  constructor(readonly desktop: Desktop) {
    super();
  }

  /** A place in the data folder. */
  path(...names: string[]): string {
    return join(this.options.env?.Q7_HOME ?? this.desktop.path('data'), ...names);
  }

  /** Returns once the front end has drawn itself in a visible window. */
  async start(options: StartOptions = {}): Promise<this> {
    this.options = options;
    const automation = { Q7_TEST_AUTOMATION: '1', WEBKIT_INSPECTOR_SERVER: `${this.address}:${inspectorPort}` };
    const program = (this.program = this.spawn({ ...options, env: { ...automation, ...options.env } }));
    await this.attach(() => {
      if (program.exitCode !== undefined) throw new Hopeless(`The launcher has ended with ${program.exitCode}`);
    });
    return this;
  }

  /** Starts the executable without WebDriver: a second start, or one with a switch. */
  spawn({ args = [], env, executable = join(buildDir, 'korvane-launcher'), under = [] }: StartOptions = {}): Program {
    return this.desktop.spawn([...under, executable, ...args], env);
  }

  /** Runs such a start to its end. */
  async run(...args: string[]): Promise<Program> {
    const program = this.spawn({ ...this.options, args });
    await program.ended();
    return program;
  }

  /** Ends it the normal way, or with another signal, and gives the exit code. */
  async quit(signal: NodeJS.Signals = 'SIGTERM'): Promise<number> {
    this.program.signal(signal);
    return this.program.ended();
  }

  kill(): Promise<number> {
    return this.quit('SIGKILL');
  }

  /** Quits unless it has ended, and starts again with the same variables unless others are given. */
  async restart(options: StartOptions = { ...this.options, args: [] }): Promise<this> {
    await this.quit();
    return this.start(options);
  }

  /** Takes control anew, after the launcher has restarted itself. `program` remains the one that we started. */
  async attach(assertAlive = () => {}): Promise<void> {
    await this.driver?.detach();
    this.driver = await WebDriver.attach(this.desktop, this.address, assertAlive);
    await this.mainWindow();
  }

  /** Waits for the main window and turns to it: also after it was built again, or after `switchTo`. */
  async mainWindow(): Promise<void> {
    await until('the main window', async () => {
      for (const handle of await this.driver.get<string[]>('window/handles')) {
        await this.driver.post('window', { handle });
        if (await this.evaluate(isMainPageShown)) return true;
      }
      return false;
    });
    await this.evaluate(startRecording);
  }

  /** Loads the page anew, so that it shows what was changed behind its back. Forgets the recorded events. */
  async reload(): Promise<void> {
    await this.driver.post('refresh');
    await this.mainWindow();
  }

  /** The X ids of its visible windows. */
  windows(): Promise<string[]> {
    return this.desktop.windowsOf(this.program.pid);
  }

  /** Calls a command as the front end does, and throws when it is rejected. Calls may overlap. */
  async invoke<Name extends keyof Commands>(command: Name, ...[args]: Args<Name>): Promise<Commands[Name]['result']> {
    const { status, body } = await this.call(command, args);
    if (status !== 200) throw new Error(`${command} was rejected: ${JSON.stringify(body)}`);
    return body as Commands[Name]['result'];
  }

  /** Calls a command that must be rejected, and gives the rejection. */
  async rejection<Rejection = ErrorInfo>(command: string, args?: object): Promise<Rejection> {
    const { status, body } = await this.call(command, args);
    if (status !== 400) throw new Error(`${command} answered ${status}: ${JSON.stringify(body)}`);
    return body as Rejection;
  }

  /** Any request to the bridge: JSON arguments or a raw body. Status 0 means that the view refused it. */
  async call(command: string, args: object = {}, headers: Record<string, string> = {}) {
    const raw = args instanceof Uint8Array;
    const body = raw ? Buffer.from(args).toString('base64') : JSON.stringify(args);
    await this.evaluate(startRecording);
    const call = await this.evaluate(startCall, command, body, raw, headers);
    const { status, text } = await until(`the answer to ${command}`, () => this.evaluate(answerOf, call));
    return { status, body: JSON.parse(text || 'null') as unknown };
  }

  /** The payloads of all events of that name that the page has received since we took control of it. */
  async events<Name extends keyof Events>(name: Name): Promise<Events[Name][]> {
    return (await this.evaluate(recordedEvents, name)).map((payload) => JSON.parse(payload) as Events[Name]);
  }

  /** Waits until one of those payloads passes `test`. */
  async event<Name extends keyof Events>(name: Name, test: (payload: Events[Name]) => unknown = () => true) {
    const [payload] = await until(`the event ${name}`, async () => {
      const passed = (await this.events(name)).filter(test);
      return passed.length > 0 && passed;
    });
    return payload as Events[Name];
  }

  /** Waits until the job is in `state`, and throws as soon as it has ended in another. */
  async job(id: number, state: TaskInfo['state'] = 'done'): Promise<TaskInfo> {
    return until(`job ${id} to be ${state}`, async () => {
      const task = (await this.invoke('list_tasks')).find((listed) => listed.id === id);
      if (task?.state === state) return task;
      const Failure = !task || task.state === 'running' || task.state === 'playing' ? Error : Hopeless;
      throw new Failure(`Job ${id} is not ${state}: ${JSON.stringify(task)}`);
    });
  }
}

function isMainPageShown(): boolean {
  const isMainPage = location.protocol === 'app:' && !location.pathname.includes('tool');
  return isMainPage && document.visibilityState === 'visible' && document.body?.innerText.trim().length > 0;
}
