import { randomBytes } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { createSecureContext, type SecureContext } from 'node:tls';
import { cachedDir, runTool } from './cache';
import { digest } from './formats';

/** Writes cert.pem and key.pem into `dir`; self-signed unless `options` name a signer. */
export function newCertificate(dir: string, name: string, ...options: string[]) {
  const key = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes', '-keyout', 'key.pem'];
  const certificate = ['-subj', `/CN=${name}`, '-days', '3650', '-out', 'cert.pem'];
  const serial = ['-set_serial', `0x${randomBytes(8).toString('hex')}`];
  return runTool('openssl', ['req', '-x509', ...key, ...certificate, ...serial, ...options], { cwd: dir });
}

const authorityDir = () => cachedDir('authority', (dir) => newCertificate(dir, 'Test authority'));

/** The certificate of an authority that is made on this machine and that only launchers under test trust. */
export async function authorityFile(): Promise<string> {
  return join(await authorityDir(), 'cert.pem');
}

/** What a server needs to prove to such a launcher that it is `host`. */
export async function identityOf(host: string): Promise<SecureContext> {
  const authority = await authorityDir();
  const signer = ['-CA', await authorityFile(), '-CAkey', join(authority, 'key.pem')];
  const extensions = ['-addext', `subjectAltName=DNS:${host}`, '-addext', 'basicConstraints=CA:FALSE'];
  const name = `host-${host}-${digest('sha1', await readFile(await authorityFile()))}`;
  const dir = await cachedDir(name, (draft) => newCertificate(draft, 'Test host', ...signer, ...extensions));
  return createSecureContext({
    key: await readFile(join(dir, 'key.pem')),
    cert: await readFile(join(dir, 'cert.pem')),
  });
}
