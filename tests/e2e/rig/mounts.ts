import { execFileSync } from 'node:child_process';

/** Mounts a small file system of its own, or gives nothing where this machine does not let us. */
export function mountTmpfs(at: string, size = '256m'): (() => void) | undefined {
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', `size=${size}`, 'tmpfs', at], { stdio: 'ignore' });
    return () => execFileSync('umount', ['-l', at]);
  } catch {
    return undefined;
  }
}
