import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { inspect } from 'node:util';
import { projectDir } from '../../services/cache';
import { locate, locatorOf, type Target } from './locate';
import { until } from './until';
import type { ElementHandle, WebDriver } from './webdriver';

const keys = {
  Backspace: '\uE003',
  Tab: '\uE004',
  Enter: '\uE007',
  Shift: '\uE008',
  Control: '\uE009',
  Alt: '\uE00A',
  Escape: '\uE00C',
  Space: '\uE00D',
  End: '\uE010',
  Home: '\uE011',
  ArrowLeft: '\uE012',
  ArrowUp: '\uE013',
  ArrowRight: '\uE014',
  ArrowDown: '\uE015',
  Delete: '\uE017',
};
type Key = keyof typeof keys | (string & {});

const describe = (target: Target) => inspect(target, { breakLength: Infinity, depth: null });

/** Saves a picture under build/screenshots/ and gives its path. */
export async function saveScreenshot(name: string, image: Buffer): Promise<string> {
  const folder = join(projectDir, 'build/screenshots');
  const file = join(folder, `${name.replace(/[^\w.-]+/g, '-')}.png`);
  await mkdir(folder, { recursive: true });
  await writeFile(file, image);
  return file;
}

/** A web view as a player sees and works it. Every action waits until its target is there and can be used. */
export abstract class Page {
  abstract readonly driver: WebDriver;

  /** Runs `script` in the page. It can use its arguments, which travel as JSON, but nothing around it. */
  evaluate<Args extends unknown[], Value>(script: (...args: Args) => Value, ...args: Args): Promise<Awaited<Value>> {
    return this.driver.post('execute/sync', { script: `return (${String(script)})(...arguments)`, args });
  }

  async click(target: Target, button: 'left' | 'right' = 'left'): Promise<void> {
    const press = { button: button === 'left' ? 0 : 2 };
    await this.point(target, { type: 'pointerDown', ...press }, { type: 'pointerUp', ...press });
  }

  async hover(target: Target): Promise<void> {
    await this.point(target);
  }

  /** Replaces the text of a field. */
  async type(field: Target, text: string): Promise<void> {
    await this.click(field);
    await this.press('Control', 'a');
    if (text === '') await this.press('Backspace');
    await this.strike([...text].map((character) => [character === '\n' ? keys.Enter : character]));
  }

  /** Presses keys together: `press('Escape')`, `press('Shift', 'Tab')`. */
  async press(...chord: Key[]): Promise<void> {
    await this.strike([chord.map((key) => (key in keys ? keys[key as keyof typeof keys] : key))]);
  }

  /** Chooses from a `<select>` by the option's text. */
  async select(field: Target, option: string): Promise<void> {
    const choose = (element: unknown, wanted: string) => {
      const select = element as HTMLSelectElement;
      const found = [...select.options].find(({ text }) => text === wanted);
      if (found) found.selected = true;
      return found && select.dispatchEvent(new Event('change', { bubbles: true }));
    };
    await this.untilShown(`the option "${option}"`, async () =>
      this.evaluate(choose, await this.usable(field), option),
    );
  }

  /** Waits until it shows. Here a text or a pattern stands for any piece of the visible text. */
  async sees(target: Target): Promise<void> {
    await this.untilShown(describe(target), () => this.shows(target));
  }

  async seesNo(target: Target): Promise<void> {
    await this.untilShown(`${describe(target)} to go`, async () => !(await this.shows(target)));
  }

  /** Whether it shows at this moment; `target` as for `sees`. */
  async shows(target: Target): Promise<boolean> {
    const query = typeof target === 'string' || target instanceof RegExp ? { text: target } : target;
    return (await this.find(query)).length > 0;
  }

  /** The visible text of each match at this moment; of a field, its value. */
  async texts(target: Target): Promise<string[]> {
    const read = (...elements: unknown[]) =>
      (elements as HTMLInputElement[]).map((node) =>
        node.matches('input, select, textarea') ? node.value : node.innerText.trim(),
      );
    return this.evaluate(read, ...(await this.find(target)));
  }

  /** Makes all further calls go to the first window whose address holds `url`. */
  async switchTo(url: string): Promise<void> {
    await until(`a window at ${url}`, async () => {
      for (const handle of await this.driver.get<string[]>('window/handles')) {
        await this.driver.post('window', { handle });
        if ((await this.driver.get<string>('url')).includes(url)) return true;
      }
      return false;
    });
  }

  /** Makes all further calls go to the page in the frame that `css` finds, until `leaveFrame`. */
  async enterFrame(css: string): Promise<void> {
    await until(`a frame at ${css}`, async () => {
      const found = await this.driver.post<Record<string, string>[]>('elements', { using: 'css selector', value: css });
      if (found.length === 0) return false;
      await this.driver.post('frame', { id: found[0] });
      return true;
    });
  }

  async leaveFrame(): Promise<void> {
    await this.driver.post('frame/parent', {});
  }

  async resize(width: number, height: number): Promise<void> {
    await until(`a window of ${width} x ${height}`, async () => {
      await this.driver.post('window/rect', { width, height });
      return this.evaluate((w, h) => innerWidth === w && innerHeight === h, width, height);
    });
  }

  /** Saves build/screenshots/<name>.png once fonts have loaded and transitions have ended. */
  async screenshot(name: string): Promise<string> {
    await this.evaluate(async () => {
      await new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn)));
      await document.fonts.ready;
      for (const animation of document.getAnimations()) {
        if (animation.effect?.getComputedTiming().endTime !== Infinity) animation.finish();
      }
    });
    return saveScreenshot(name, Buffer.from(await this.driver.get<string>('screenshot'), 'base64'));
  }

  /** Saves <name>-dark.png and <name>-light.png in the smallest window, then leaves all as it was. */
  async screenshotThemes(name: string, width = 900, height = 560): Promise<void> {
    const before = await this.evaluate(() => ({
      innerWidth,
      innerHeight,
      theme: document.documentElement.dataset.theme,
    }));
    const showTheme = (theme = 'dark') =>
      this.evaluate((to) => void (document.documentElement.dataset.theme = to), theme);
    await this.resize(width, height);
    for (const theme of ['dark', 'light']) {
      await showTheme(theme);
      await this.screenshot(`${name}-${theme}`);
    }
    await showTheme(before.theme);
    await this.resize(before.innerWidth, before.innerHeight);
  }

  private async find(target: Target, usable = false): Promise<ElementHandle[]> {
    return (await this.evaluate(locate, locatorOf(target), usable)) as unknown as ElementHandle[];
  }

  private async usable(target: Target): Promise<ElementHandle> {
    const [element] = await this.find(target, true);
    if (element) return element;
    throw new Error((await this.find(target)).length > 0 ? 'it is disabled or covered' : 'it is not there');
  }

  /** `until`, whose failure also tells what the window showed. */
  private async untilShown(what: string, probe: () => Promise<unknown>): Promise<void> {
    await until(what, probe).catch(async (error: Error) => {
      const shown = await this.evaluate(() => document.body.innerText).catch(() => '');
      throw new Error(`${error.message}\nThe window shows: ${shown.replace(/\s*\n\s*/g, ' | ').slice(0, 2000)}`);
    });
  }

  /** Moves the mouse onto `target`, and waits until that has come to rest under it, before doing `actions`. */
  private async point(target: Target, ...actions: object[]): Promise<void> {
    const mouse = (...steps: object[]) =>
      this.driver.post('actions', { actions: [{ id: 'mouse', type: 'pointer', actions: steps }] });
    const centreOf = (element: unknown) => {
      const { x, y, width, height } = (element as Element).getClientRects()[0]!;
      return { x: Math.floor(x + width / 2), y: Math.floor(y + height / 2) };
    };
    const place = async () => this.evaluate(centreOf, await this.usable(target));
    await this.untilShown(describe(target), async () => {
      const aimed = await place();
      await mouse({ type: 'pointerMove', duration: 0, ...aimed });
      const { x, y } = await place();
      return x === aimed.x && y === aimed.y;
    });
    if (actions.length > 0) await mouse(...actions);
  }

  private async strike(chords: string[][]): Promise<void> {
    const actions = chords.flatMap((chord) => [
      ...chord.map((value) => ({ type: 'keyDown', value })),
      ...chord.toReversed().map((value) => ({ type: 'keyUp', value })),
    ]);
    if (actions.length > 0) await this.driver.post('actions', { actions: [{ id: 'keyboard', type: 'key', actions }] });
  }
}
