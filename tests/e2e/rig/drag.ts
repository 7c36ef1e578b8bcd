import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { buildDir, type Launcher } from './launcher';
import { until } from './until';

/** Drags files from a stand-in file manager over the main window. The returned function lets go of them. */
export async function dragFiles(launcher: Launcher, ...paths: string[]): Promise<() => Promise<void>> {
  const { desktop } = launcher;
  const source = desktop.spawn([join(buildDir, 'test-drag-source'), ...paths.map((path) => pathToFileURL(path).href)]);
  await source.firstLine();
  await desktop.xdotool('mousemove', 5, 5, 'mousedown', 1, 'mousemove', 50, 50);
  await until('the drag to begin', () => source.stdout.includes('dragging'));

  const [window] = await launcher.windows();
  const entries = async () => (await launcher.events('q7-drop')).filter(({ phase }) => phase === 'enter').length;
  const before = await entries();
  await until('the files to be over the window', async () => {
    await desktop.xdotool('mousemove', '--window', window!, 400, 300, 'mousemove_relative', 5, 5);
    return (await entries()) > before;
  });
  return async () => void (await desktop.xdotool('mouseup', 1));
}
