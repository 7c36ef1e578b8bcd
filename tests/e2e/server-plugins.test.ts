import { watch } from 'node:fs';
import { access, mkdir, readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { serverJarEntries } from '../game/build';
import { serveSource, sourceService } from '../services/source-service';
import { expect, type Launcher, type Services, test, until, zip } from './rig';

/** A plugin jar whose main class was compiled for `java`. */
function pluginJar(name: string, java: number): Buffer {
  const classFile = Buffer.from([0xca, 0xfe, 0xba, 0xbe, 0, 0, 0, java + 44]);
  return zip({
    'plugin.yml': `name: ${name}\nmain: "org.example.${name}"\n`,
    [`org/example/${name}.class`]: classFile,
  });
}

const gone = (path: string) =>
  access(path).then(
    () => false,
    () => true,
  );

const env = { Q7_SRC_URL: sourceService };
const plugin = { mc: ['1.21.1'], loaders: ['paper'] };

/** Starts the launcher, which then makes the Paper server "paper". */
async function withPaperServer(stoppedLauncher: Launcher, services: Services): Promise<Launcher> {
  const jar = services.file('https://files.example.test/paper-1.21.1.jar', zip(await serverJarEntries()));
  serveSource(services, { paper: { '1.21.1': { ...jar, filename: 'paper-1.21.1.jar', java: 21 } } });
  const launcher = await stoppedLauncher.start({ env });
  await launcher.invoke('set_nick', { nick: 'Steve' });
  await launcher.job(
    await launcher.invoke('host_create', { spec: { name: 'Paper', software: 'paper', mc: '1.21.1', eula: true } }),
  );
  return launcher;
}

test('a plugin is added by clicks, a newer build replaces its jar, and one for a newer Java is refused', async ({
  stoppedLauncher,
  services,
  modrinth,
}) => {
  modrinth.add(
    { slug: 'lanterns', kind: 'plugin', summary: 'Lights for the spawn' },
    { ...plugin, number: '1.0', fileName: 'Lanterns-1.0.jar', content: pluginJar('Lanterns', 17) },
  );
  const launcher = await withPaperServer(stoppedLauncher, services);
  const folder = launcher.path('servers', 'paper');

  await launcher.reload();
  await launcher.click('Servers');
  // The server's row shows the badge of its software's family.
  await launcher.sees('PAPERMC');
  // The catalog's servers above it may still be growing.
  await launcher.resize(900, 560);
  await until('the row in view', () =>
    launcher.evaluate(() => {
      const badge = [...document.querySelectorAll('.source-badge')].find(
        ({ textContent }) => textContent === 'PAPERMC',
      );
      badge?.scrollIntoView({ block: 'center' });
      const { top = -1, bottom = Infinity } = badge?.getBoundingClientRect() ?? {};
      return top > 0 && bottom < innerHeight - 80;
    }),
  );
  await launcher.screenshotThemes('hosted-servers');
  await launcher.click('Manage');
  await launcher.click({ role: 'tab', name: 'Plugins' });
  await launcher.sees('No plugins yet. Find one below and add it.');
  await launcher.click('Modrinth');
  await launcher.type('Search plugins', 'lanterns\n');
  await launcher.sees({ text: 'Lights for the spawn' });
  await launcher.click('Add plugin');
  await launcher.sees({ text: 'Lanterns-1.0.jar' });
  await launcher.screenshotThemes('server-plugins');
  const record = () =>
    readFile(`${folder}/q7-server.json`, 'utf8').then((text) => JSON.parse(text) as { plugins: unknown[] });
  expect((await record()).plugins).toEqual([
    expect.objectContaining({ source: 'modrinth', name: 'Lanterns', version: '1.0', file: 'Lanterns-1.0.jar' }),
  ]);

  const [hit] = await launcher.invoke('host_plugin_search', { id: 'paper', source: 'modrinth', q: 'lanterns' });
  modrinth.publish('lanterns', {
    ...plugin,
    number: '2.0',
    fileName: 'Lanterns-2.0.jar',
    content: pluginJar('Lanterns', 17),
  });
  await launcher.job(await launcher.invoke('host_plugin_install', { id: 'paper', hit: hit! }));
  expect(await gone(`${folder}/plugins/Lanterns-1.0.jar`)).toBe(true);
  const kept = await readFile(`${folder}/plugins/Lanterns-2.0.jar`);

  modrinth.publish('lanterns', {
    ...plugin,
    number: '3.0',
    fileName: 'Lanterns-3.0.jar',
    content: pluginJar('Lanterns', 25),
  });
  await launcher.invoke('host_set_runtime', { id: 'paper', javaMajor: 16 });
  const refused = await launcher.job(
    await launcher.invoke('host_plugin_install', { id: 'paper', hit: hit! }),
    'failed',
  );
  expect(refused.error).toMatchObject({
    code: 'unsupported',
    context: { reason: 'pluginJava', needJava: '25', serverJava: '16', plugin: 'Lanterns' },
  });
  expect(await readFile(`${folder}/plugins/Lanterns-2.0.jar`)).toEqual(kept);
  expect(await gone(`${folder}/plugins/Lanterns-3.0.jar`)).toBe(true);
  expect(await launcher.invoke('host_plugins', { id: 'paper' })).toEqual([
    expect.objectContaining({ version: '2.0', file: 'Lanterns-2.0.jar' }),
  ]);

  await launcher.click({ name: 'Remove Lanterns' });
  await launcher.sees({ text: "Lanterns-2.0.jar will be deleted from this server's plugins folder." });
  expect(await gone(`${folder}/plugins/Lanterns-2.0.jar`)).toBe(false);
  await launcher.screenshotThemes('server-plugin-remove');
  await launcher.click({ name: 'Remove', within: { role: 'dialog', name: 'Remove Lanterns?' } });
  await launcher.sees('No plugins yet. Find one below and add it.');
  expect(await gone(`${folder}/plugins/Lanterns-2.0.jar`)).toBe(true);
});

test('a plugin that fails its check, or whose check is cut short, leaves only the plugins the player had', async ({
  stoppedLauncher,
  services,
  modrinth,
}) => {
  const build = (number: string, content = pluginJar('Lanterns', 17)) =>
    ({ ...plugin, number, fileName: `Lanterns-${number}.jar`, content }) as const;
  modrinth.add({ slug: 'lanterns', kind: 'plugin' }, build('1.0'));
  const launcher = await withPaperServer(stoppedLauncher, services);
  const plugins = launcher.path('servers', 'paper', 'plugins');
  const [hit] = await launcher.invoke('host_plugin_search', { id: 'paper', source: 'modrinth', q: 'lanterns' });
  const install = () => launcher.invoke('host_plugin_install', { id: 'paper', hit: hit! });
  // Whatever the download and the check are written under is a name that the next start clears away.
  await mkdir(plugins, { recursive: true });
  const named = new Set<string>();
  const watcher = watch(plugins, (_, name) => name && named.add(name));
  await launcher.job(await install());
  watcher.close();
  named.delete('Lanterns-1.0.jar');
  expect([...named]).not.toEqual([]);
  for (const name of named) expect(name).toMatch(/^Lanterns-1\.0\.jar(\.\d+-\d+\.part)+$/);

  modrinth.publish('lanterns', build('2.0', zip({ 'a.class': '' })));
  expect((await launcher.job(await install(), 'failed')).error).toMatchObject({ code: 'parse' });
  expect(await readdir(plugins)).toEqual(['Lanterns-1.0.jar']);

  // The player's own folder holds the name that the checked jar would take.
  await mkdir(join(plugins, 'Lanterns-3.0.jar', 'notes'), { recursive: true });
  modrinth.publish('lanterns', build('3.0'));
  await launcher.job(await install(), 'failed');
  expect(await readdir(plugins)).toEqual(['Lanterns-1.0.jar', 'Lanterns-3.0.jar']);
  expect(await readdir(join(plugins, 'Lanterns-3.0.jar'))).toEqual(['notes']);

  modrinth.publish('lanterns', build('4.0'));
  services.trickle('Lanterns-4.0.jar', 60_000);
  await install();
  await until('the download under check', async () => (await readdir(plugins)).length > 2);
  await launcher.kill();
  await launcher.start({ env });
  await until('only what the player had', async () => (await readdir(plugins)).length === 2);
  expect(await readdir(plugins)).toEqual(['Lanterns-1.0.jar', 'Lanterns-3.0.jar']);
});
