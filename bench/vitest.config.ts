import { defineConfig } from 'vitest/config';
import outsideTests from '../tests/vitest.config';
import { TableReporter } from './frame/table';

export default defineConfig({
  ...outsideTests,
  root: import.meta.dirname,
  test: {
    ...outsideTests.test,
    include: ['*.bench.ts'],
    maxWorkers: 1,
    reporters: ['dot', new TableReporter()],
  },
});
