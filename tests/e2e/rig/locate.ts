/**
 * Something on the screen. A text or a pattern stands for `{ name }`.
 *
 *     'Play'      { role: 'tab', name: 'Logs' }      { name: 'Remove', within: { role: 'listitem', text: 'Sodium' } }
 */
export type Target = string | RegExp | Query;

export interface Query {
  /** The whole label, tooltip, placeholder or visible text. */
  name?: string | RegExp;
  /** A piece of the visible text. */
  text?: string | RegExp;
  role?: string;
  css?: string;
  within?: Target;
}

type Pattern = [source: string, flags: string];

/** A `Query` in a form that can be sent to the page. */
interface Locator {
  name?: Pattern;
  text?: Pattern;
  selector?: string;
  within?: Locator;
}

const nativeRoles: Record<string, string> = {
  button: 'button',
  checkbox: 'input[type=checkbox]',
  combobox: 'select',
  dialog: 'dialog',
  heading: 'h1, h2, h3, h4, h5, h6',
  img: 'img',
  link: 'a[href]',
  listitem: 'li',
  main: 'main',
  navigation: 'nav',
  option: 'option',
  progressbar: 'progress',
  radio: 'input[type=radio]',
  row: 'tr',
  slider: 'input[type=range]',
  textbox: 'textarea, input:not([type=checkbox], [type=radio], [type=range])',
};

function patternOf(wanted: string | RegExp | undefined, whole: boolean): Pattern | undefined {
  if (typeof wanted !== 'string') return wanted && [wanted.source, wanted.flags];
  const literal = wanted.replace(/[\\^$.*+?()[\]{}|]/g, '\\$&');
  return [whole ? `^${literal}$` : literal, ''];
}

export function locatorOf(target: Target): Locator {
  const { name, text, role, css, within }: Query =
    typeof target === 'string' || target instanceof RegExp ? { name: target } : target;
  const ofRole = role && `[role=${role}], :is(${nativeRoles[role] ?? ''}):not([role])`;
  return {
    name: patternOf(name, true),
    text: patternOf(text, false),
    selector: ofRole && css ? `:is(${ofRole}):is(${css})` : (ofRole ?? css),
    within: within ? locatorOf(within) : undefined,
  };
}

/**
 * Runs in the page, so it may use nothing outside itself. Gives the visible matches, controls first. With `usable` it
 * gives only the first that a player could click now: enabled, scrolled into view and not covered by a dialog.
 */
export function locate(locator: Locator, usable: boolean): Element[] {
  const controls = 'button, a[href], input, select, textarea, summary, [tabindex]:not([tabindex="-1"])';
  const textOf = (element: Element) => (element instanceof HTMLElement ? element.innerText : '');
  const fits = (pattern: Pattern | undefined, texts: () => (string | null)[]) =>
    !pattern || texts().some((text) => text && new RegExp(...pattern).test(text.replace(/\s+/g, ' ').trim()));

  function namesOf(element: Element) {
    const labelledBy = document.getElementById(element.getAttribute('aria-labelledby') ?? '');
    const labels = [...((element as HTMLInputElement).labels ?? []), ...(labelledBy ? [labelledBy] : [])];
    // The content as well as what shows of it, which a style may have put into capitals.
    const texts = [element, ...labels.flatMap((label) => [label, ...label.children])].flatMap((node) => [
      textOf(node),
      node.children.length === 0 ? node.textContent : null,
    ]);
    return [...['aria-label', 'title', 'placeholder', 'alt'].map((name) => element.getAttribute(name)), ...texts];
  }

  function matches({ name, text, selector, within }: Locator): Element[] {
    const scopes = within ? matches(within) : [document.documentElement];
    const found = [...new Set(scopes.flatMap((scope) => [...scope.querySelectorAll(selector ?? 'body *')]))]
      .filter((element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility === 'visible')
      .filter((element) => fits(name, () => namesOf(element)) && fits(text, () => [textOf(element)]));
    if (!name && !text) return found;
    const innermost = found.filter((element) => !found.some((other) => other !== element && element.contains(other)));
    const isInControl = (element: Element) => Number(element.closest(controls) !== null);
    return innermost.sort((a, b) => isInControl(b) - isInControl(a));
  }

  function isUsable(element: Element) {
    if (element.closest(':disabled, [aria-disabled=true], [inert]')) return false;
    element.scrollIntoView({ block: 'nearest', inline: 'nearest', behavior: 'instant' });
    const { x, y, width, height } = element.getClientRects()[0]!;
    const hit = document.elementFromPoint(x + width / 2, y + height / 2);
    return (element.closest(`label, ${controls}`) ?? element).contains(hit);
  }

  if (!usable) return matches(locator);
  const first = matches(locator).find(isUsable);
  return first ? [first] : [];
}
