import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Services } from './services';

const updateHost = 'https://dl.korvane.invalid';
const updatePlatform = 'linux-x86_64';

/** Signs `data` with the real minisign tool and the secret key at `secretKey`, and gives the signature file. */
export function minisign(data: Buffer, secretKey: string, trustedComment = 'korvane update'): string {
  const folder = mkdtempSync(join(tmpdir(), 'kvn-sign-'));
  try {
    const file = join(folder, 'package');
    writeFileSync(file, data);
    execFileSync('minisign', ['-S', '-s', secretKey, '-m', file, '-t', trustedComment], { input: '' });
    return readFileSync(`${file}.minisig`, 'utf8');
  } finally {
    rmSync(folder, { recursive: true });
  }
}

interface Release {
  version: string;
  package: Buffer;
  signature: string;
  rollout?: number;
  notes?: string;
  /** Where the manifest says the package is; by default where it is served. */
  url?: string;
}

/** The launcher's update service: `latest.json` of each channel, and the packages it names. */
export class Updates {
  constructor(private readonly services: Services) {}

  publish(channel: string, { version, package: bytes, signature, rollout, notes, url: named }: Release): void {
    const served = `${updateHost}/${channel}/korvane-launcher-${version}`;
    const url = named ?? served;
    this.services.file(served, bytes);
    this.services.file(`${updateHost}/${channel}/latest.json`, {
      version,
      notes,
      ...(rollout === undefined ? {} : { rollout }),
      pub_date: '2026-12-01T00:00:00Z',
      platforms: { [updatePlatform]: { url, signature } },
    });
  }
}
