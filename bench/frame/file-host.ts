import { once } from 'node:events';
import { writeFile } from 'node:fs/promises';
import { type AddressInfo, connect, createServer } from 'node:net';
import { userInfo } from 'node:os';
import { join } from 'node:path';
import { onTestFinished } from 'vitest';
import { Program } from '../../tests/e2e/rig/program';
import { until } from '../../tests/e2e/rig/until';
import { newCertificate } from '../../tests/services/certificates';

async function freePort(): Promise<number> {
  const probe = createServer().listen(0, '127.0.0.1');
  await once(probe, 'listening');
  const { port } = probe.address() as AddressInfo;
  await once(probe.close(), 'close');
  return port;
}

const temporaryPaths = ['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi'].map((use) => `${use}_temp_path tmp;`);

const configuration = (port: number) => `
  daemon off; user ${userInfo().username}; worker_processes 4; pid nginx.pid; events {}
  http {
    access_log off; keepalive_requests 100000; ${temporaryPaths.join(' ')}
    server { listen 127.0.0.1:${port} ssl; ssl_certificate cert.pem; ssl_certificate_key key.pem; root files; }
  }`;

/** Serves `<dir>/files` over TLS until the benchmark ends. It is nginx, so that the host is never what is measured. */
export async function startFileHost(dir: string): Promise<{ url: string; certificate: string }> {
  const port = await freePort();
  await newCertificate(dir, 'File host', '-addext', 'subjectAltName=IP:127.0.0.1');
  await writeFile(join(dir, 'nginx.conf'), configuration(port));

  const command = ['/usr/sbin/nginx', '-p', dir, '-c', 'nginx.conf', '-e', 'stderr'];
  const nginx = new Program(command, { PATH: process.env.PATH });
  onTestFinished(async () => {
    nginx.signal('SIGTERM');
    await nginx.ended();
  });
  await until('nginx to listen', () => once(connect(port, '127.0.0.1').end(), 'connect'));
  return { url: `https://127.0.0.1:${port}`, certificate: join(dir, 'cert.pem') };
}
