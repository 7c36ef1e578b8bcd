import type { IncomingHttpHeaders, IncomingMessage, ServerResponse } from 'node:http';
import { buffer } from 'node:stream/consumers';
import { bytesOf, type Content, digest } from './formats';

export interface Request {
  method: string;
  url: URL;
  headers: IncomingHttpHeaders;
  body: Buffer;
}

export async function readRequest(incoming: IncomingMessage): Promise<Request> {
  return {
    method: incoming.method ?? 'GET',
    url: new URL(incoming.url ?? '/', `https://${incoming.headers.host}`),
    headers: incoming.headers,
    body: await buffer(incoming),
  };
}

function contentType(content: Content): string {
  if (content instanceof Uint8Array) return 'application/octet-stream';
  if (typeof content !== 'string') return 'application/json';
  return /^<(!doctype|html)/i.test(content) ? 'text/html; charset=utf-8' : 'text/plain; charset=utf-8';
}

/** An answer with a status or headers of its own. Header names are lower case. */
export class Reply {
  readonly body: Buffer;
  readonly headers: Record<string, string>;

  constructor(
    readonly status: number,
    content: Content = '',
    headers: Record<string, string> = {},
  ) {
    this.body = bytesOf(content);
    this.headers = { 'content-type': contentType(content), ...headers };
  }

  /** As a file host would answer: with an entity tag, and with 304 or one range where the request asks for it. */
  suitedTo({ method, headers: asked }: Request): Reply {
    if (this.status !== 200 || !['GET', 'HEAD'].includes(method)) return this;
    const headers = { etag: `"${digest('md5', this.body)}"`, 'accept-ranges': 'bytes', ...this.headers };
    if (asked['if-none-match'] === headers.etag) return new Reply(304, '', headers);

    const range = /^bytes=(\d+)-(\d*)$/.exec(asked.range ?? '');
    if (!range) return new Reply(200, this.body, headers);
    const first = Number(range[1]);
    const piece = this.body.subarray(first, range[2] ? Number(range[2]) + 1 : undefined);
    const contentRange = `bytes ${first}-${first + piece.length - 1}/${this.body.length}`;
    return new Reply(206, piece, { ...headers, 'content-range': contentRange });
  }

  send(response: ServerResponse): void {
    response.writeHead(this.status, { ...this.headers, 'content-length': this.body.length }).end(this.body);
  }
}

export function jsonOf<Body>(request: Request): Body {
  return JSON.parse(request.body.toString()) as Body;
}

/** An answer whose body arrives in even pieces over `milliseconds`, as on a slow line. */
export class TrickledReply extends Reply {
  constructor(
    reply: Reply,
    private readonly milliseconds: number,
  ) {
    super(reply.status, reply.body, reply.headers);
  }

  override suitedTo(request: Request): Reply {
    return new TrickledReply(super.suitedTo(request), this.milliseconds);
  }

  override send(response: ServerResponse): void {
    const pieces = 100;
    const size = Math.ceil(this.body.length / pieces);
    response.writeHead(this.status, { ...this.headers, 'content-length': this.body.length });
    let sent = 0;
    const timer = setInterval(() => {
      response.write(this.body.subarray(sent * size, ++sent * size));
      if (sent < pieces) return;
      clearInterval(timer);
      response.end();
    }, this.milliseconds / pieces);
    response.on('close', () => clearInterval(timer));
  }
}
