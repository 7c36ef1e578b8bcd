import { availableParallelism } from 'node:os';
import { defineConfig } from 'vitest/config';
import { patience } from './e2e/rig/until';

// The limits only end a test that hangs: none may fail because the machine is busy.
export default defineConfig({
  root: import.meta.dirname,
  cacheDir: '../build/vitest',
  test: {
    include: ['**/*.test.ts'],
    testTimeout: 600_000,
    hookTimeout: 180_000,
    expect: { poll: { timeout: patience, interval: 50 } },
    maxWorkers: Math.ceil(availableParallelism() / 2),
  },
});
