import { gameClasses } from '../game/build';
import { expect, test, zip } from './rig';
import { createInstance } from './rig/instances';

/** A Java agent whose class is of a later Java than the one that runs the game: the loader's, which a game without
 *  a loader lacks. */
async function tooNewAgent(classVersion: number): Promise<Buffer> {
  const loader = Buffer.from((await gameClasses()).loader['standin/Loader.class']!);
  loader.writeUInt16BE(classVersion, 6);
  const manifest = 'Manifest-Version: 1.0\nPremain-Class: standin.Loader\n';
  return zip({ 'META-INF/MANIFEST.MF': manifest, 'standin/Loader.class': loader });
}

test('the real JVM is told why it would not start, and the cause is shown', async ({ launcher, desktop }) => {
  const instance = await createInstance(launcher);
  const agent = desktop.path('agent.jar');
  await desktop.write(agent, await tooNewAgent(66));
  const cases = [
    { jvmArgs: '-XX:+UseFastFoo', orders: [], rule: 'jvm.unrecognized_option' },
    { jvmArgs: '-XX:+UseSerialGC -XX:+UseParallelGC', orders: [], rule: 'jvm.gc_conflict' },
    { jvmArgs: '-Xss1k', orders: [], rule: 'jvm.stack_too_small' },
    { jvmArgs: `-javaagent:${agent}`, orders: [], rule: 'java.class_version' },
    { jvmArgs: '', orders: ['exhaust-heap' as const], rule: 'jvm.heap_oom' },
  ];
  for (const { jvmArgs, orders, rule } of cases) {
    await launcher.invoke('update_instance', { id: instance.id, patch: { jvmArgs } });
    const { error } = await launcher.job(await instance.launch(...orders), 'failed');
    expect(error?.context, jvmArgs).toMatchObject({ reason: 'gameCrashed', rule });
    const crash = await launcher.invoke('last_crash', { id: instance.id });
    expect(crash?.diagnosis?.ruleId).toBe(rule);
  }
  await launcher.reload();
  await launcher.click('Survival');
  await launcher.sees('The game crashed just now');
  await launcher.sees('The game ran out of memory.');
  await launcher.sees(/java.lang.OutOfMemoryError: Java heap space/);
  await launcher.screenshotThemes('crash-panel');
  await launcher.click({ name: 'Dismiss', within: { css: '.crash-panel' } });

  await launcher.seesNo('The game crashed just now');
  expect(await launcher.invoke('last_crash', { id: instance.id })).toBeNull();
});
