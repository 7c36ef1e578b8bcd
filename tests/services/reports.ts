import busboy from 'busboy';
import { createHash, randomBytes } from 'node:crypto';
import { Readable } from 'node:stream';
import { kvnSite } from './kvn-id';
import { Reply, type Request, type Services } from './services';

export const reportHost = kvnSite.replace('https://', 'https://reports.');

export interface ProblemReport {
  fields: Record<string, string>;
  files: { field: string; name: string; type: string; bytes: Buffer }[];
}

function leadingZeroBits(digest: Buffer): number {
  let bits = 0;
  for (const byte of digest) {
    if (byte !== 0) return bits + Math.clz32(byte) - 24;
    bits += 8;
  }
  return bits;
}

/** Reads a multipart form as browsers and servers do, with a parser of its own. */
function parseForm(request: Request): Promise<ProblemReport> {
  return new Promise((resolve, reject) => {
    const report: ProblemReport = { fields: {}, files: [] };
    const parser = busboy({ headers: request.headers });
    parser.on('field', (name, value) => (report.fields[name] = value));
    parser.on('file', (field, stream, { filename, mimeType }) => {
      const pieces: Buffer[] = [];
      stream.on('data', (piece: Buffer) => pieces.push(piece));
      stream.on('end', () =>
        report.files.push({ field, name: filename ?? '', type: mimeType, bytes: Buffer.concat(pieces) }),
      );
    });
    parser.on('close', () => resolve(report));
    parser.on('error', reject);
    Readable.from([request.body]).pipe(parser);
  });
}

/** The report service: crash reports get the answers given to `answerCrash`, in turn; problem reports must carry a
 *  solved, unused challenge. */
export class ReportService {
  /** Every crash payload received, parsed. */
  readonly crashes: Record<string, unknown>[] = [];
  readonly problems: ProblemReport[] = [];
  bits = 12;

  private readonly answers: Reply[] = [];
  private readonly challenges = new Map<string, number>();
  private received = 0;

  constructor(services: Services) {
    services.route(`POST ${reportHost}/api/v1/crash`, (request) => this.crash(request));
    services.route(`GET ${reportHost}/api/v1/pow`, () => {
      const challenge = randomBytes(12).toString('hex');
      this.challenges.set(challenge, this.bits);
      return { challenge, bits: this.bits };
    });
    services.route(`POST ${reportHost}/api/v1/report`, (request) => this.problem(request));
  }

  /** The answers to the next crash reports; after them each is accepted. */
  answerCrash(...answers: Reply[]): void {
    this.answers.push(...answers);
  }

  private crash(request: Request): Reply {
    this.crashes.push(JSON.parse(request.body.toString()) as Record<string, unknown>);
    const reportId = `R-${++this.received}`;
    return this.answers.shift() ?? new Reply(201, { report_id: reportId, known_issue: null });
  }

  private async problem(request: Request): Promise<Reply> {
    if (!request.headers['content-type']?.startsWith('multipart/form-data; boundary=')) {
      return new Reply(415, { error: 'bad_type' });
    }
    const report = await parseForm(request);
    const { pow_challenge: challenge = '', pow_nonce: nonce = '' } = report.fields;
    const bits = this.challenges.get(challenge);
    this.challenges.delete(challenge);
    const digest = createHash('sha256').update(`${challenge}:${nonce}`).digest();
    if (bits === undefined || leadingZeroBits(digest) < bits) return new Reply(400, { error: 'pow_invalid' });
    if ((report.fields.description ?? '').length < 10)
      return new Reply(400, { error: 'bad_value', field: 'description' });
    this.problems.push(report);
    const code = `P-${this.problems.length}`;
    return new Reply(201, { code, statusUrl: `${kvnSite}/help/report/${code}/` });
  }
}
