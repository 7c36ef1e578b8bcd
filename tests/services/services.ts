import { once } from 'node:events';
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import { createServer as createTlsServer } from 'node:https';
import type { AddressInfo, Socket } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';
import { authorityFile, identityOf } from './certificates';
import { bytesOf, type Content, digest } from './formats';
import { readRequest, Reply, type Request, TrickledReply } from './http';

export { Reply, type Request };

/** Plain content is answered with 200, and `undefined` with 404. */
type Answer = Reply | Content | undefined;
type Handler = (request: Request, params: Record<string, string>) => Answer | Promise<Answer>;

/** Picks requests by their URL: a piece of it, such as a host name, or a pattern. "" picks all. */
type Match = string | RegExp;

/** A served file, in the shape in which the game's documents name one. */
export interface Download {
  url: string;
  sha1: string;
  size: number;
}

interface Fault {
  match: Match;
  /** Without one the connection is refused. */
  change?: (reply: Reply) => Reply | Promise<Reply>;
}

const matches = (match: Match, url: string) => (typeof match === 'string' ? url.includes(match) : match.test(url));

/**
 * The outside world: a proxy on loopback that itself answers for every host name, over real TLS. What no module has
 * registered is 404. Each switch for a fault returns the function that mends it.
 */
export class Services {
  private readonly record: Request[] = [];
  private readonly files = new Map<string, Reply>();
  private readonly routes: { method: string; pattern: RegExp; handler: Handler }[] = [];
  private readonly faults = new Set<Fault>();
  private readonly sockets = new Set<Socket>();
  private readonly failures: unknown[] = [];

  private readonly proxy = createServer((incoming, response) => void this.serve(incoming, response));
  private readonly hosts = createTlsServer(
    {
      keepAliveTimeout: 0,
      SNICallback: (host, done) => void identityOf(host).then((identity) => done(null, identity), done),
    },
    (incoming, response) => void this.serve(incoming, response),
  );

  private constructor(private readonly trustedFile: string) {
    this.proxy.on('connect', (incoming, socket) => {
      if (this.isDown(`https://${incoming.url?.replace(/:443$/, '')}/`)) return void socket.destroy();
      socket.write('HTTP/1.1 200 Connection established\r\n\r\n');
      this.hosts.emit('connection', socket);
    });
    this.proxy.on('connection', (socket) => {
      this.sockets.add(socket);
      socket.on('close', () => this.sockets.delete(socket)).on('error', () => socket.destroy());
    });
  }

  static async start(): Promise<Services> {
    const services = new Services(await authorityFile());
    await once(services.proxy.listen(0, '127.0.0.1'), 'listening');
    return services;
  }

  /** Throws what a handler threw, which the launcher saw only as status 500. */
  stop(): void {
    this.proxy.close();
    for (const socket of this.sockets) socket.destroy();
    if (this.failures.length > 0) throw this.failures[0];
  }

  /** The variables that send a program's traffic here. */
  get environment(): Record<string, string> {
    const proxy = `http://127.0.0.1:${(this.proxy.address() as AddressInfo).port}`;
    return {
      https_proxy: proxy,
      http_proxy: proxy,
      no_proxy: '127.0.0.1,127.0.0.0/8,localhost',
      SSL_CERT_FILE: this.trustedFile,
    };
  }

  /** Serves fixed content at `url`, whatever the query. */
  file(url: string, content: Content): Download {
    const reply = new Reply(200, content);
    this.files.set(decodeURI(url), reply);
    return { url, sha1: digest('sha1', reply.body), size: reply.body.length };
  }

  /** `route('GET https://host/project/:id', (request, { id }) => ...)`. A closing "*" takes the rest as `rest`. A later route wins. */
  route(line: string, handler: Handler): void {
    const [method = '', url = ''] = line.split(' ');
    const pattern = url
      .replace(/[.+]/g, '\\$&')
      .replace(/:(\w+)/g, '(?<$1>[^/]+)')
      .replace(/\*$/, '(?<rest>.*)');
    this.routes.unshift({ method, pattern: new RegExp(`^${pattern}$`), handler });
  }

  /** The requests that have arrived, oldest first. */
  requests(match: Match = ''): Request[] {
    return this.record.filter((request) => matches(match, request.url.href));
  }

  forgetRequests(): void {
    this.record.length = 0;
  }

  /** Refuses connections, and cuts those that are open at their next request. */
  down(match: Match = '') {
    return this.addFault({ match });
  }

  slow(match: Match, milliseconds: number) {
    return this.addFault({ match, change: (reply) => sleep(milliseconds, reply) });
  }

  /** Sends each body in pieces spread over `milliseconds`. */
  trickle(match: Match, milliseconds: number) {
    return this.addFault({ match, change: (reply) => new TrickledReply(reply, milliseconds) });
  }

  /** Keeps the answers back until it is mended: the way to look at a job in mid-course. */
  hold(match: Match) {
    let release = () => {};
    const released = new Promise<void>((resolve) => (release = resolve));
    const mend = this.addFault({ match, change: (reply) => released.then(() => reply) });
    return () => {
      mend();
      release();
    };
  }

  /** Serves wrong bytes of the right length. */
  corrupt(match: Match) {
    const inverted = (body: Buffer) => bytesOf(body.map((byte) => ~byte));
    return this.addFault({ match, change: (reply) => new Reply(reply.status, inverted(reply.body), reply.headers) });
  }

  /** Gives this answer in place of the right one. */
  fail(match: Match, status: number, content?: Content, headers?: Record<string, string>) {
    return this.addFault({ match, change: () => new Reply(status, content, headers) });
  }

  private addFault(fault: Fault): () => void {
    this.faults.add(fault);
    return () => void this.faults.delete(fault);
  }

  private faultsOf(url: string): Fault[] {
    return [...this.faults].filter((fault) => matches(fault.match, url));
  }

  private isDown(url: string): boolean {
    return this.faultsOf(url).some((fault) => !fault.change);
  }

  private async serve(incoming: IncomingMessage, response: ServerResponse): Promise<void> {
    const request = await readRequest(incoming).catch(() => undefined);
    if (!request || this.isDown(request.url.href)) return void incoming.socket.destroy();
    this.record.push(request);
    try {
      const answer = (await this.answer(request)) ?? new Reply(404, 'not found');
      let reply = answer instanceof Reply ? answer : new Reply(200, answer);
      for (const { change } of this.faultsOf(request.url.href)) reply = (await change?.(reply)) ?? reply;
      reply.suitedTo(request).send(response);
    } catch (error) {
      this.failures.push(error);
      new Reply(500, String(error)).send(response);
    }
  }

  private answer(request: Request): Answer | Promise<Answer> {
    const method = request.method === 'HEAD' ? 'GET' : request.method;
    const address = request.url.origin + request.url.pathname;
    const file = method === 'GET' && this.files.get(decodeURIComponent(address));
    if (file) return file;
    for (const route of this.routes) {
      const found = route.method === method && route.pattern.exec(address);
      if (!found) continue;
      const params = Object.entries(found.groups ?? {}).map(
        ([name, text]) => [name, decodeURIComponent(text)] as const,
      );
      return route.handler(request, Object.fromEntries(params));
    }
    return undefined;
  }
}
