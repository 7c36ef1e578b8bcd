import { mkdir } from 'node:fs/promises';
import { expect, test } from './rig';
import { installInstance } from './rig/instances';

test('the support text tells of the instance and its crash, and of nobody', async ({ launcher, desktop }) => {
  const instance = await installInstance(launcher);
  await launcher.invoke('set_nick', { nick: 'Quillfeather' });
  await launcher.invoke('add_server', { id: instance.id, name: 'Hidden Cove', ip: 'play.hiddencove.net:25565' });
  await mkdir(instance.path('saves', 'Secret Island'), { recursive: true });
  const home = desktop.path('home');
  const { error } = await launcher.job(
    await instance.launch(
      'log INFO Setting user: Quillfeather',
      `stdout My home is ${home} today`,
      'stdout Connecting to play.hiddencove.net, 25565',
      'log INFO Preparing start region for dimension minecraft:overworld of Secret Island',
      'log INFO <Quillfeather> meet me at 10.1.2.3',
      'exhaust-heap',
    ),
    'failed',
  );
  expect(error?.context.rule).toBe('jvm.heap_oom');

  const text = await launcher.invoke('support_text', { id: instance.id });
  expect(text).toMatch(/^Korvane Launcher .* · linux · /);
  expect(text).toContain('Last crash: exit Some(');
  expect(text).toContain('· rule jvm.heap_oom · The game ran out of memory.');
  expect(text).toContain('<player>');
  expect(text).toContain('My home is <home> today');
  expect(text).toContain('meet me at <ip>');
  for (const secret of ['Quillfeather', home, desktop.path('data'), 'Secret Island', 'hiddencove', '10.1.2.3']) {
    expect(text, secret).not.toContain(secret);
  }

  await launcher.click('Survival');
  await launcher.click({ role: 'tab', name: 'Logs' });
  await launcher.click({ name: 'Copy a text for asking for help' });
  await launcher.sees({ name: 'Copied' });
  await launcher.screenshotThemes('logs-support');
  expect(await launcher.evaluate(() => (window as { __q7Support?: string }).__q7Support)).toBe(text);
});
