// How the Tools screen sorts the catalog's tools into groups.
import type { ToolView } from '../../api/generated';
import { textOf } from '../../i18n';

const BLOCKBENCH = 'Blockbench';

/** Tools without a category are grouped under the screen's own name, in the player's language. */
function groupOf({ category }: Pick<ToolView, 'category'>): string {
  if (category.startsWith(BLOCKBENCH)) return BLOCKBENCH;
  return category === '' ? textOf('nav.tools') : category;
}

export interface ToolGroup {
  name: string;
  tools: ToolView[];
}

/** By name, with the model editor's tools last. */
export function groupTools(tools: readonly ToolView[]): ToolGroup[] {
  const groups = new Map<string, ToolView[]>();
  for (const tool of tools) {
    const name = groupOf(tool);
    groups.set(name, [...(groups.get(name) ?? []), tool]);
  }
  const last = (name: string) => (name === BLOCKBENCH ? 1 : 0);
  return [...groups]
    .map(([name, members]) => ({ name, tools: members }))
    .sort((a, b) => last(a.name) - last(b.name) || a.name.localeCompare(b.name));
}

export function matchesSearch(tool: Pick<ToolView, 'title' | 'summary' | 'category'>, search: string): boolean {
  const wanted = search.trim().toLowerCase();
  return [tool.title, tool.summary, tool.category].some((text) => text.toLowerCase().includes(wanted));
}

/** The category as a card shows it: the model editor's name is the group's heading already. */
export function shownCategory(category: string): string {
  return category.startsWith(`${BLOCKBENCH}: `) ? category.slice(BLOCKBENCH.length + 2) : category;
}
