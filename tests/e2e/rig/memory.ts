import { readFileSync } from 'node:fs';

const samplingMs = 2;

/** Bytes of the process's anonymous memory: what its own allocations hold. */
function anonymousBytes(pid: number): number {
  return Number(/^RssAnon:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))![1]) * 1024;
}

/**
 * The most that `work` took the process's anonymous memory above where it stood before, sampled while it ran. The
 * whole resident size would also count the library code that the process maps in and the frames that it shares with
 * its web page, which grow with the machine's load and with nothing that `work` holds.
 */
export async function memoryGrowth(pid: number, work: () => Promise<unknown>): Promise<number> {
  const before = anonymousBytes(pid);
  let most = before;
  const sampler = setInterval(() => (most = Math.max(most, anonymousBytes(pid))), samplingMs);
  try {
    await work();
  } finally {
    clearInterval(sampler);
  }
  return Math.max(most, anonymousBytes(pid)) - before;
}
