import { createHash, generateKeyPairSync, randomBytes } from 'node:crypto';
import { Reply, type Request, type Services } from './services';

export const kvnSite = 'https://korvane.invalid';
export const kvnIdHost = 'https://id.korvane.invalid';

interface Texture {
  hash: string;
  url: string;
  model?: string;
}

type Form = Record<string, string | undefined>;
type ApiHandler = Parameters<Services['route']>[1];

const secret = (prefix: string) => prefix + randomBytes(18).toString('base64url');
const invalidGrant = (why: string) => new Reply(400, { ok: false, error: 'invalid_grant', loi: why });
const unauthorized = new Reply(401, { error: 'invalid_token', message: 'The access token is not valid.' });

/** The maker's account service, with one user. It checks PKCE, and a refresh token works once. */
export class KvnId {
  readonly user = { uid: 4711, slug: 'noor', display_name: 'Noor Vale' };
  readonly profile = {
    uuid: '9f1c2b7a54d04c3e8a6b0d5e7f213c48',
    name: 'NoorVale',
    model: 'classic',
    skin: null as Texture | null,
    cape: null as Texture | null,
    nameChanged: null as number | null,
    canRenameAt: 0,
  };
  readonly signingKey = generateKeyPairSync('rsa', { modulusLength: 2048 });

  /** Those that work now: clear one to have the service refuse them. */
  readonly refreshTokens = new Set<string>();
  readonly accessTokens = new Set<string>();
  readonly gameTokens = new Set<string>();
  /** Every token that was ever handed out. */
  readonly issued: string[] = [];

  private readonly challengeOfCode = new Map<string, string>();

  constructor(private readonly services: Services) {
    services.route(`POST ${kvnSite}/`, (request) => this.grant(request));
    services.file(`${kvnIdHost}/`, {
      meta: { serverName: 'KVN ID' },
      skinDomains: ['textures.korvane.invalid'],
      signaturePublickey: this.signingKey.publicKey.export({ type: 'spki', format: 'pem' }),
    });
    this.api('GET /q7/profile', () => this.profile);
    this.api('POST /q7/session', () => {
      const { uuid, name } = this.profile;
      return { accessToken: this.issue('game-', this.gameTokens), uuid, name, profile: this.profile };
    });
  }

  /** Adds a route of the API, such as 'PUT /q7/skin', that only a valid access token reaches. */
  api(line: string, handler: ApiHandler): void {
    this.services.route(line.replace(' ', ` ${kvnIdHost}`), (request, params) =>
      this.isAuthorised(request) ? handler(request, params) : unauthorized,
    );
  }

  /** Plays the browser of a user who agrees on the sign-in page. `changes` replace what it would bring back. */
  async approve(page: string, changes: Record<string, string> = {}): Promise<Response> {
    const { origin, pathname, searchParams: asked } = new URL(page);
    if (origin + pathname !== `${kvnSite}/login` || asked.get('challenge_method') !== 'S256') {
      throw new Error(`Not the sign-in page: ${page}`);
    }
    const code = secret('code-');
    this.challengeOfCode.set(code, asked.get('challenge')!);
    const answer = new URLSearchParams({ code, state: asked.get('state')!, ...changes });
    return fetch(`${asked.get('redirect_uri')}?${answer.toString()}`);
  }

  private grant(request: Request) {
    const form = JSON.parse(request.body.toString()) as Form;
    switch (request.url.searchParams.get('q7id')) {
      case 'app_token':
        return this.takeCode(form) ? this.newTokens() : invalidGrant('wrong code or verifier');
      case 'app_refresh':
        return this.refreshTokens.delete(form.refresh_token!) ? this.newTokens() : invalidGrant('unknown token');
      case 'app_revoke':
        return { ok: true, revoked: this.refreshTokens.delete(form.refresh_token!) };
      case 'app_web':
        return this.isAuthorised(request) ? { ok: true, ve: secret('kv_'), toi: this.user } : unauthorized;
      default:
        return undefined;
    }
  }

  private takeCode({ code = '', verifier = '' }: Form): boolean {
    const challenge = this.challengeOfCode.get(code);
    this.challengeOfCode.delete(code);
    return challenge === createHash('sha256').update(verifier).digest('base64url');
  }

  private newTokens() {
    const refresh_token = this.issue('refresh-', this.refreshTokens);
    return { ok: true, refresh_token, access: this.issue('access-', this.accessTokens), expires_in: 900, ...this.user };
  }

  private issue(prefix: string, valid: Set<string>): string {
    const token = secret(prefix);
    valid.add(token);
    this.issued.push(token);
    return token;
  }

  private isAuthorised({ headers }: Request): boolean {
    return this.accessTokens.has(headers.authorization?.replace(/^Bearer /, '') ?? '');
  }
}
