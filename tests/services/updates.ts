import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Services } from './services';

const updateHost = 'https://dl.korvane.invalid';
const updatePlatform = 'linux-x86_64';

/** Signs `data` with the real minisign tool and the secret key at `secretKey`, and gives the signature file. */
export function minisign(data: Buffer, secretKey: string): string {
  const folder = mkdtempSync(join(tmpdir(), 'kvn-sign-'));
  try {
    const file = join(folder, 'package');
    writeFileSync(file, data);
    execFileSync('minisign', ['-S', '-s', secretKey, '-m', file, '-t', 'korvane update'], { input: '' });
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
}

/** The launcher's update service: `latest.json` of each channel, and the packages it names. */
export class Updates {
  constructor(private readonly services: Services) {}

  publish(channel: string, { version, package: bytes, signature, rollout, notes }: Release): void {
    const url = `${updateHost}/${channel}/korvane-launcher-${version}`;
    this.services.file(url, bytes);
    this.services.file(`${updateHost}/${channel}/latest.json`, {
      version,
      notes,
      ...(rollout === undefined ? {} : { rollout }),
      pub_date: '2026-12-01T00:00:00Z',
      platforms: { [updatePlatform]: { url, signature } },
    });
  }
}
