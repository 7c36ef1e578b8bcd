import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { PluginHosts } from '../services/plugin-hosts';
import { expect, test, zip } from './rig';

const pluginJar = (name: string) => zip({ 'plugin.yml': `name: ${name}\nmain: org.example.${name}\n` });

test('without a source service the launcher relays Hangar, Spiget and Polymart itself, and installs from the first two', async ({
  stoppedLauncher,
  services,
}) => {
  const hosts = new PluginHosts(services);
  hosts.add({ name: 'Signs', jar: pluginJar('Signs') });
  hosts.add({ name: 'Gold', jar: pluginJar('Gold'), premium: true, external: true });
  const folder = stoppedLauncher.path('servers', 'hand');
  await mkdir(folder, { recursive: true });
  const record = {
    id: 'hand',
    name: 'Hand',
    software: 'paper',
    mc: '1.21.1',
    build: '1',
    kind: 'jar',
    launch: ['-jar', 'server.jar'],
    javaMajor: 21,
    javaVendor: null,
    memoryMb: 1024,
    port: 25565,
    eula: true,
    created: '2026-01-01T00:00:00+00:00',
    sourceUrl: 'https://example.test/server.jar',
    plugins: [],
  };
  await writeFile(`${folder}/q7-server.json`, JSON.stringify(record));
  const launcher = await stoppedLauncher.start();
  const search = (source: string, q: string) => launcher.invoke('host_plugin_search', { id: 'hand', source, q });

  const hangar = await search('hangar', 'signs');
  expect(hangar).toEqual([
    expect.objectContaining({
      id: 'Makers/signs',
      icon: '',
      downloads: 12,
      pageUrl: 'https://hangar.papermc.io/Makers/signs',
    }),
  ]);
  const spiget = await search('spiget', '');
  expect(spiget.map(({ name, installable, why }) => [name, installable, why])).toEqual([
    ['Signs', true, null],
    ['Gold', false, 'premium'],
  ]);
  expect(await search('polymart', 'gold')).toEqual([
    expect.objectContaining({
      installable: false,
      why: 'sign_in_at_source',
      pageUrl: 'https://polymart.org/resource/gold.2',
    }),
  ]);

  await launcher.job(await launcher.invoke('host_plugin_install', { id: 'hand', hit: hangar[0]! }));
  await launcher.job(
    await launcher.invoke('host_plugin_install', { id: 'hand', hit: { ...spiget[0]!, name: 'Signs Extra!' } }),
  );
  const premium = await launcher.job(
    await launcher.invoke('host_plugin_install', { id: 'hand', hit: { ...spiget[1]!, installable: true } }),
    'failed',
  );
  expect(premium.error).toMatchObject({ code: 'unsupported', context: { reason: 'external' } });

  const saved = JSON.parse(await readFile(`${folder}/q7-server.json`, 'utf8')) as typeof record;
  expect(saved.plugins).toEqual([
    expect.objectContaining({ source: 'hangar', projectId: 'Makers/signs', versionId: '77', file: 'Signs-1.0.jar' }),
    expect.objectContaining({ source: 'spiget', projectId: '1', versionId: '9001', file: 'Signs-Extra.jar' }),
  ]);
  expect(saved.plugins[0]).toHaveProperty('sha256', expect.stringMatching(/^[0-9a-f]{64}$/));
});
