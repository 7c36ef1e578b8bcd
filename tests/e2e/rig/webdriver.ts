import { randomInt } from 'node:crypto';
import { connect } from 'node:net';
import type { Desktop } from './desktop';
import type { Program } from './program';
import { Hopeless, patience, until } from './until';

/** An element of the page, as WebDriver names it. */
export type ElementHandle = Record<string, string>;

/** All of 127.0.0.0/8 is loopback: with an address of its own, no test has to compete for a port. */
export function privateAddress(): string {
  return `127.${randomInt(1, 255)}.${randomInt(256)}.${randomInt(1, 255)}`;
}

export const inspectorPort = 4445;
const driverPort = 4444;

function isListening(host: string, port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = connect(port, host);
    socket.on('error', () => resolve(false)).on('connect', () => resolve(Boolean(socket.destroy())));
  });
}

async function request<Value>(method: string, url: string, body?: object): Promise<Value> {
  const response = await fetch(url, { method, body: JSON.stringify(body), signal: AbortSignal.timeout(2 * patience) });
  const { value } = (await response.json()) as { value: Value & { error?: string; message?: string } };
  if (!response.ok) throw new Error(`WebDriver: ${value.error}: ${value.message}`);
  return value;
}

/** A WebDriver session with a program that is already running, so that its exit code and output stay ours. */
export class WebDriver {
  private constructor(
    private readonly driver: Program,
    private readonly session: string,
    private readonly assertAlive: () => void,
  ) {}

  /** `host` is where the program's inspector listens. `assertAlive` throws `Hopeless` once the program is gone. */
  static async attach(desktop: Desktop, host: string, assertAlive: () => void): Promise<WebDriver> {
    await until('the launcher to allow automation', () => {
      assertAlive();
      return isListening(host, inspectorPort);
    });
    const own = privateAddress();
    const target = `--target=${host}:${inspectorPort}`;
    const driver = desktop.spawn(['WebKitWebDriver', `--host=${own}`, `--port=${driverPort}`, target]);
    const sessions = `http://${own}:${driverPort}/session`;
    const alwaysMatch = { acceptInsecureCerts: true, timeouts: { script: patience } };
    const { sessionId } = await until('a WebDriver session', () => {
      assertAlive();
      return request<{ sessionId: string }>('POST', sessions, { capabilities: { alwaysMatch } });
    });
    return new WebDriver(driver, `${sessions}/${sessionId}`, assertAlive);
  }

  get<Value>(path: string): Promise<Value> {
    return this.send('GET', path);
  }

  post<Value>(path: string, body: object = {}): Promise<Value> {
    return this.send('POST', path, body);
  }

  async detach(): Promise<void> {
    this.driver.signal('SIGKILL');
    await this.driver.ended();
  }

  private async send<Value>(method: string, path: string, body?: object): Promise<Value> {
    this.assertAlive();
    if (this.driver.exitCode !== undefined) throw new Hopeless(`WebDriver has ended: ${this.driver.stderr}`);
    return request(method, `${this.session}/${path}`, body);
  }
}
