import { randomUUID } from 'node:crypto';
import { mkdir, readFile, rename, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { type Content, zip } from '../services/formats';

/** One thing for the stand-in game to do. `standin/Orders.java` carries them out. */
export type Order =
  /** Opens a real X window. Closing it ends the game with 0, unless it is deaf. */
  | 'window'
  | 'window deaf'
  /** Reaches the title screen: "Sound engine started". */
  | 'title'
  /** `log WARN text`: a log4j event. "\n" in the text of this and the next two is a line break. */
  | `log ${'DEBUG' | 'INFO' | 'WARN' | 'ERROR' | 'FATAL'} ${string}`
  | `stdout ${string}`
  | `stderr ${string}`
  /** Logs that many numbered lines. */
  | `flood ${number}`
  | `sleep ${number}`
  | `exit ${number}`
  /** Logs an exception with this message, writes a crash report and ends with 255. */
  | `crash ${string}`
  | 'exhaust-heap'
  | 'ignore-sigterm'
  /** Starts a second JVM, like a mod's error window, that stays until it is killed. */
  | 'leave-child'
  /** `with other crash Clash`: the rest is an order for when the mod of that id is loaded. */
  | `with ${string} ${string}`;

/** What the game found when it started. */
export interface GameReport {
  pid: number;
  /** The whole command line, beginning with the Java program. */
  command: string[];
  /** The arguments after the main class, and those of them that have the form `--name value`. */
  args: string[];
  options: Record<string, string>;
  properties: Record<string, string>;
  environment: Record<string, string>;
  maxHeapMb: number;
  classPath: string[];
  /** The names in the folder of `java.library.path`. */
  natives: string[];
  /** How many assets it found. */
  assets: number;
  /** The class path entries and assets that it did not find. */
  missing: string[];
  /** The ids of the loaded mods; none without a loader. */
  mods: string[];
}

const lines = (orders: Order[]) => orders.map((order) => `${order.replaceAll('\n', '\\n')}\n`).join('');

/** The stand-in game of one game folder. Once it has run out of orders, it waits for more. */
export class Game {
  private readonly folder: string;

  constructor(gameDir: string) {
    this.folder = join(gameDir, 'stand-in');
  }

  /** What it does at each start from now on, in place of "window" and "title". */
  onStart(...orders: Order[]): Promise<void> {
    return this.put('start.txt', orders);
  }

  /** Orders for the game that is running. */
  tell(...orders: Order[]): Promise<void> {
    return this.put(`${process.hrtime.bigint().toString().padStart(20, '0')}.orders`, orders);
  }

  /** Of the latest start; nothing before the first. */
  report(): Promise<GameReport | undefined> {
    return readFile(join(this.folder, 'report.json'), 'utf8').then(
      (text) => JSON.parse(text) as GameReport,
      () => undefined,
    );
  }

  private async put(name: string, orders: Order[]): Promise<void> {
    const draft = join(this.folder, randomUUID());
    await mkdir(this.folder, { recursive: true });
    await writeFile(draft, lines(orders));
    await rename(draft, join(this.folder, name));
  }
}

interface ModOptions {
  id: string;
  name?: string;
  version?: string;
  /** Mod ids with version ranges. */
  depends?: Record<string, string>;
  /** Carried out when the loader loads the mod, before the game's own. */
  orders?: Order[];
  files?: Record<string, Content>;
}

/** A Fabric mod. */
export function modJar({ id, name = id, version = '1.0.0', depends, orders = [], files }: ModOptions): Buffer {
  return zip({
    'fabric.mod.json': { schemaVersion: 1, id, name, version, depends },
    'stand-in.txt': lines(orders),
    ...files,
  });
}
