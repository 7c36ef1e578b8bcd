import { appendFileSync } from 'node:fs';
import { relative } from 'node:path';
import type { Reporter, TestModule } from 'vitest/node';

/** Adds a line for each test that was skipped, with the reason it gave, to the file that `KVN_SKIPPED` names, for
 * `scripts/test` to list at its end: a run that tried less than the whole says so where it is read. */
export default class SkippedChecks implements Reporter {
  onTestRunEnd(modules: ReadonlyArray<TestModule>) {
    const file = process.env.KVN_SKIPPED;
    if (!file) return;
    const lines = modules.flatMap((module) =>
      [...module.children.allTests('skipped')].map((test) => {
        const result = test.result();
        const note = result.state === 'skipped' ? result.note : undefined;
        return `${relative(module.project.config.root, module.moduleId)} > ${test.fullName}: ${note ?? 'skipped'}\n`;
      }),
    );
    appendFileSync(file, lines.join(''));
  }
}
