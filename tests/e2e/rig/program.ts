import { type ChildProcess, spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { constants } from 'node:os';
import { until } from './until';

export type Environment = Record<string, string | undefined>;

/** A started program. It cannot outlive the test run, however that ends. */
export class Program {
  stdout = '';
  stderr = '';
  /** 128 + n after death by signal n; undefined while it runs. */
  exitCode?: number;
  private readonly child: ChildProcess;

  constructor(
    readonly command: string[],
    env: Environment,
  ) {
    this.child = spawn('setpriv', ['--pdeathsig', 'KILL', ...command], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    this.child.stdout?.setEncoding('utf8').on('data', (text: string) => (this.stdout += text));
    this.child.stderr?.setEncoding('utf8').on('data', (text: string) => (this.stderr += text));
    this.child.on('exit', (code, signal) => (this.exitCode = signal ? 128 + constants.signals[signal] : (code ?? 0)));
  }

  get pid(): number {
    return this.child.pid!;
  }

  signal(signal: NodeJS.Signals): void {
    this.child.kill(signal);
  }

  /** Gives the exit code. */
  async ended(): Promise<number> {
    await until(`the end of ${this.command.join(' ')}`, () => this.exitCode !== undefined);
    return this.exitCode!;
  }

  firstLine(): Promise<string> {
    return until(`the first line of ${this.command[0]}`, () => {
      if (this.exitCode !== undefined) throw new Error(this.stderr);
      return /^(.*)\n/.exec(this.stdout)?.[1];
    });
  }
}

function readProcessFile(pid: number, name: string): string {
  try {
    return readFileSync(`/proc/${pid}/${name}`, 'utf8');
  } catch {
    return '';
  }
}

/** A zombie is not running. */
export function isRunning(pid: number): boolean {
  return /^State:\s+[^ZX\s]/m.test(readProcessFile(pid, 'status'));
}

export interface RunningProcess {
  pid: number;
  /** Of its program file, cut to 15 characters. */
  name: string;
}

/** The processes that were started with this `NAME=value` in their environment. */
export function processesWith(variable: string): RunningProcess[] {
  return readdirSync('/proc')
    .map(Number)
    .filter((pid) => pid > 0 && readProcessFile(pid, 'environ').split('\0').includes(variable))
    .map((pid) => ({ pid, name: readProcessFile(pid, 'comm').trim() }));
}
