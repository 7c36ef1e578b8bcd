import { serveFabric, stableFabricLoader } from '../services/fabric';
import { latestRelease } from '../services/mojang';
import { expect, test } from './rig';

test('the probe prints one line, with or without a display', async ({ stoppedLauncher }) => {
  const probe = await stoppedLauncher.run('--q7-quit', '--q7-gl-probe');
  expect(probe.exitCode).toBe(0);
  expect(JSON.parse(probe.stdout)).toMatchObject({ source: 'glx', renderer: expect.stringMatching(/\w/) as string });

  const blind = stoppedLauncher.spawn({ args: ['--q7-gl-probe'], env: { DISPLAY: undefined } });
  expect(await blind.ended()).toBe(0);
  expect(blind.stdout).toMatch(/^(null|\{.*"source":"egl"\})\n$/);
});

test('versions are listed, and an old driver is warned of', async ({ stoppedLauncher, services, mojang }) => {
  mojang.addVersion({ id: '1.16.5', java: 8 });
  await serveFabric(services);
  const launcher = await stoppedLauncher.start({ env: { MESA_GL_VERSION_OVERRIDE: '2.1' } });

  const { versions, ...list } = await launcher.invoke('mc_versions');
  expect(list).toEqual({ latestRelease, latestSnapshot: '24w33a', offline: false });
  expect(versions[0]).toEqual({ id: '24w33a', kind: 'snapshot', releaseTime: '2024-08-15T12:00:00+00:00' });
  expect(await launcher.invoke('recommended_version')).toMatchObject({ version: latestRelease });
  expect(await launcher.invoke('loader_versions', { loader: 'fabric', mc: latestRelease })).toContainEqual(
    expect.objectContaining({ version: stableFabricLoader, stable: true }),
  );

  const check = async (mc: string) => {
    const { id } = await launcher.invoke('create_instance', { req: { name: mc, mc, loader: 'vanilla' } });
    return launcher.invoke('play_check', { id });
  };
  const [modern, classic, gl] = await Promise.all([check(latestRelease), check('1.16.5'), launcher.invoke('gl_info')]);
  expect(gl).toMatchObject({ major: 2, minor: 1 });
  expect(modern).toMatchObject({ compat: { status: 'native' }, gl: { have: '2.1', need: '3.2', suggest: '1.16' } });
  expect(classic).toMatchObject({ platformLabel: 'Linux x64', gl: null, suggest: [] });
  await expect.poll(() => launcher.program.stderr.match(/\[q7\] OpenGL: /g)).toHaveLength(1);
});

test('under a 32-bit personality the game still runs as the launcher was built', async ({ stoppedLauncher }) => {
  const launcher = await stoppedLauncher.start({ under: ['setarch', 'i686'] });
  const { id } = await launcher.invoke('create_instance', { req: { name: 'a', mc: latestRelease, loader: 'vanilla' } });
  expect(await launcher.invoke('play_check', { id })).toMatchObject({
    platformLabel: 'Linux x64',
    compat: { status: 'native', execArch: 'x64' },
  });
});
