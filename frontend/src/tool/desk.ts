// The tool page's side of saving: it hears the framed tool, checks each offer, holds the one that waits for the
// player, and carries it out through the save commands once the player has said yes.
import { api, invoke } from '../api/bridge';
import { CommandError, toErrorInfo } from '../api/errors';
import type { ErrorInfo, InstanceView, ToolSession, WorldInfo } from '../api/generated';
import { createStore } from '../stores/store';
import {
  announcedSize,
  bytesOf,
  cutName,
  isMakerLink,
  isMakerOrigin,
  isOfferId,
  kindsOf,
  limitOf,
  MAX_PART_BYTES,
  nameFits,
  nameOfLink,
  NEEDS_WORLD,
  PROTOCOL_VERSION,
  type SaveErrorCode,
  saveErrorOf,
  takesKind,
  TEXT_KINDS,
} from './protocol';

/** Late parts of the transfers that ended lately are dropped without an answer. */
const RECENT_TRANSFERS = 16;

interface Transfer {
  /** None while the back end has not yet opened the transfer. */
  token?: string;
  got: number;
  done: boolean;
}

/** The one file that waits for the player. */
export interface Offer {
  /** New for each offer, so that the sheet of one is never taken for that of another. */
  serial: number;
  id: string;
  origin: string;
  kind: string;
  name: string;
  /** Unknown for a link whose size the server does not tell. */
  size?: number;
  probing: boolean;
  bytes?: Uint8Array<ArrayBuffer>;
  text?: string;
  url?: string;
  chunk?: Transfer;
}

export interface Status {
  ok: boolean;
  text: string;
}

interface DeskState {
  session?: ToolSession;
  failed?: ErrorInfo;
  canSave: boolean;
  instances: InstanceView[];
  instanceId?: string;
  worlds: WorldInfo[];
  worldDir?: string;
  offer?: Offer;
  saving: boolean;
  modConfirmed: boolean;
  status?: Status;
}

interface ToolSaved {
  path: string;
  extra: string[];
  bytes: number;
}

type Message = Record<string, unknown>;

export const desk = createStore<DeskState>({
  canSave: false,
  instances: [],
  worlds: [],
  saving: false,
  modConfirmed: false,
});

function change(patch: Partial<DeskState>): void {
  desk.set({ ...desk.get(), ...patch });
}

let frameWindow: () => Window | null = () => null;
let rejected = 0;
let authRunning = false;
const recent: string[] = [];
let chain: Promise<void> = Promise.resolve();
let offers = 0;

export function chosenInstance(state: DeskState = desk.get()): InstanceView | undefined {
  return state.instances.find(({ id }) => id === state.instanceId);
}

function post(origin: string, message: Message): void {
  frameWindow()?.postMessage({ ...message, v: PROTOCOL_VERSION }, origin);
}

function answerSaved(offer: Pick<Offer, 'id' | 'origin'>, error: SaveErrorCode, message?: string): void {
  post(offer.origin, { type: 'q7:saved', id: offer.id, ok: false, error, ...(message ? { message } : {}) });
}

function remember(id: string): void {
  recent.push(id);
  if (recent.length > RECENT_TRANSFERS) recent.shift();
}

function abortTransfer(offer: Offer): void {
  if (!offer.chunk) return;
  remember(offer.id);
  if (offer.chunk.token !== undefined) abortToken(offer.chunk.token);
}

function abortToken(token: string): void {
  void invoke('tool_save_abort', { token }).catch(() => undefined);
}

/** Ends the waiting offer, which the tool hears of unless a whole offer takes the place of another. */
function dropOffer(reason: 'cancelled' | 'replaced'): void {
  const offer = desk.get().offer;
  if (!offer) return;
  abortTransfer(offer);
  if (reason === 'cancelled' || offer.chunk) answerSaved(offer, 'cancelled');
  change({ offer: undefined, modConfirmed: false });
}

function errorOf(thrown: unknown): ErrorInfo {
  return thrown instanceof CommandError ? thrown : toErrorInfo(thrown);
}

/**
 * Whether `offer` still waits. Offers are told apart by their serial, never by the id that the tool gives them: a
 * tool may offer again under the id of one that was cancelled, and what was meant for that one must not reach it.
 */
function isCurrent(offer: Offer): boolean {
  return desk.get().offer?.serial === offer.serial;
}

/** Ends a transfer that went wrong; the tool hears of it unless the transfer had already made way for another. */
function failTransfer(offer: Offer, token: string | undefined, error: SaveErrorCode, message: string): void {
  remember(offer.id);
  if (token !== undefined) abortToken(token);
  if (!isCurrent(offer)) return;
  change({ offer: undefined, modConfirmed: false, status: { ok: false, text: message } });
  answerSaved(offer, error, message);
}

/**
 * Runs a step of a transfer after every step before it, and only while the transfer still waits: the token is the
 * one that the back end gave this transfer, and the answer is taken in only if the transfer waits still.
 */
function transferStep(
  offer: Offer,
  run: (token: string) => Promise<Partial<Transfer>>,
  ack: (transfer: Transfer) => Message,
): void {
  chain = chain.then(async () => {
    const token = isCurrent(offer) ? desk.get().offer?.chunk?.token : undefined;
    if (token === undefined) return;
    try {
      const progress = await run(token);
      const now = desk.get().offer;
      if (!now?.chunk || now.serial !== offer.serial) return;
      const transfer = { ...now.chunk, ...progress };
      change({ offer: { ...now, chunk: transfer } });
      post(offer.origin, { type: 'q7:ack', id: offer.id, ...ack(transfer) });
    } catch (thrown) {
      const error = errorOf(thrown);
      failTransfer(offer, token, saveErrorOf(error.context), error.message);
    }
  });
}

function sendPart(offer: Offer, bytes: Uint8Array<ArrayBuffer>, seq: number): void {
  transferStep(
    offer,
    async (token) => ({ got: await invoke<number>('tool_save_chunk', bytes, { 'x-q7-chunk': `${token}:${seq}` }) }),
    ({ got }) => ({ seq, got }),
  );
}

function endTransfer(offer: Offer, message: Message): void {
  const sha256 = typeof message.sha256 === 'string' ? message.sha256 : '';
  transferStep(
    offer,
    async (token) => ({ got: await invoke<number>('tool_save_end', { token, sha256 }), done: true }),
    ({ got }) => {
      document.body.dataset.chunkDone = String(got);
      return { seq: 'end', got };
    },
  );
}

function onPart(message: Message, origin: string): void {
  const offer = desk.get().offer;
  const id = message.id as string;
  if (!offer?.chunk || offer.id !== id || offer.origin !== origin) {
    if (!recent.includes(id)) answerSaved({ id, origin }, 'rejected');
    return;
  }
  if (message.type === 'q7:save-end') return endTransfer(offer, message);
  const seq = message.seq;
  const bytes = bytesOf(message.data);
  const whole = typeof seq === 'number' && Number.isInteger(seq) && seq >= 0;
  if (!whole || !bytes || bytes.length === 0 || bytes.length > MAX_PART_BYTES) {
    return failTransfer(offer, offer.chunk.token, 'rejected', 'bad part');
  }
  sendPart(offer, bytes, seq);
}

/**
 * Opens a transfer in parts. It waits from the moment it is asked for, so that nothing takes its place unheard while
 * the back end opens it, and its parts queue behind the opening.
 */
function onBegin(message: Message, origin: string, session: ToolSession): void {
  const id = message.id as string;
  const kind = message.kind as string;
  const name = cutName(message.name);
  const size = announcedSize(message.size);
  const refuse = (error: SaveErrorCode, text?: string) => answerSaved({ id, origin }, error, text);
  if (TEXT_KINDS.has(kind) || size <= 0) return refuse('rejected');
  if (size > limitOf(session.protocol, kind, true)) return refuse('too_large');
  if (!nameFits(session.protocol, kind, name)) return refuse('rejected');
  const waiting = desk.get().offer;
  if (waiting?.chunk && !waiting.chunk.done) return refuse('rejected', 'another file is still being received');
  dropOffer('cancelled');
  const offer: Offer = {
    serial: ++offers,
    id,
    origin,
    kind,
    name,
    size,
    probing: false,
    chunk: { got: 0, done: false },
  };
  change({ offer, status: undefined, modConfirmed: false });
  const opening = invoke<string>('tool_save_begin', { origin, id, kind, name, size }).then(
    (token) => {
      const now = desk.get().offer;
      if (!now?.chunk || now.serial !== offer.serial) return abortToken(token);
      change({ offer: { ...now, chunk: { ...now.chunk, token } } });
      post(origin, { type: 'q7:ack', id, seq: -1, max_chunk: MAX_PART_BYTES });
    },
    (thrown) => {
      if (!isCurrent(offer)) return;
      const error = errorOf(thrown);
      change({ offer: undefined });
      refuse(saveErrorOf(error.context), error.message);
    },
  );
  chain = chain.then(() => opening);
}

function onWhole(message: Message, origin: string, session: ToolSession): void {
  const id = message.id as string;
  const kind = message.kind as string;
  const refuse = (error: SaveErrorCode) => answerSaved({ id, origin }, error);
  let bytes = bytesOf(message.data);
  let text = bytes ? undefined : typeof message.text === 'string' ? message.text : undefined;
  const url = bytes || text !== undefined ? undefined : typeof message.url === 'string' ? message.url : undefined;
  if (!bytes && text === undefined && url === undefined) return refuse('rejected');
  let name = cutName(message.name);
  if (url !== undefined) {
    if (!isMakerLink(url, session.domain, session.files_domain)) return refuse('rejected');
    if (name === '') {
      const fromLink = nameOfLink(url);
      if (fromLink === undefined) return refuse('rejected');
      name = cutName(fromLink);
    }
  }
  if (TEXT_KINDS.has(kind)) {
    if (bytes) text = new TextDecoder().decode(bytes);
    if (text === undefined) return refuse('rejected');
    bytes = undefined;
    if (name === '') name = kind === 'command' ? 'commands.txt' : 'text.txt';
  }
  const size = text !== undefined ? new TextEncoder().encode(text).length : (bytes?.length ?? 0);
  if (size > limitOf(session.protocol, kind, false)) return refuse('too_large');
  if (!nameFits(session.protocol, kind, name)) return refuse('rejected');
  dropOffer(desk.get().offer?.chunk ? 'cancelled' : 'replaced');
  const offer: Offer = { serial: ++offers, id, origin, kind, name, bytes, text, url, probing: url !== undefined };
  if (url === undefined) offer.size = size;
  change({ offer, status: undefined, modConfirmed: false });
  if (url !== undefined) {
    void invoke<number | null>('tool_probe_size', { url })
      .catch(() => null)
      .then((probed) => {
        const now = desk.get().offer;
        if (!now || now.serial !== offer.serial) return;
        change({
          offer: { ...now, probing: false, size: typeof probed === 'number' && probed > 0 ? probed : undefined },
        });
      });
  }
}

async function onAuth(message: Message, origin: string): Promise<void> {
  if (authRunning) return;
  authRunning = true;
  try {
    const ticket = await invoke<{ ok: boolean; reason?: string; ve?: unknown; ttl?: unknown; toi?: unknown }>(
      'tool_web_ticket',
      { login: message.login === true },
    );
    post(
      origin,
      ticket.ok
        ? { type: 'q7:auth', ok: true, ve: ticket.ve, ttl: ticket.ttl, toi: ticket.toi }
        : { type: 'q7:auth', ok: false, reason: ticket.reason ?? 'no_account' },
    );
  } catch (thrown) {
    post(origin, { type: 'q7:auth', ok: false, reason: errorOf(thrown).context.reason ?? 'error' });
  } finally {
    authRunning = false;
  }
}

function onHello(origin: string, session: ToolSession): void {
  change({ canSave: true });
  const instance = chosenInstance();
  post(origin, {
    type: 'q7:hello',
    kinds: kindsOf(session.protocol),
    instance: instance ? { name: instance.name, mc: instance.mc, loader: instance.loader.loader } : null,
    auth: 1,
  });
}

/** Every message that reaches the page; only those of the framed tool's own window and a maker origin count. */
function onMessage(event: MessageEvent): void {
  const session = desk.get().session;
  const data: unknown = event.data;
  const message = typeof data === 'object' && data !== null ? (data as Message) : undefined;
  const fromTool = session !== undefined && event.source !== null && event.source === frameWindow();
  if (!fromTool || !isMakerOrigin(event.origin, session.domain)) {
    if (typeof message?.type === 'string' && message.type.startsWith('q7:')) {
      document.body.dataset.rejected = String(++rejected);
    }
    return;
  }
  if (!message || message.v !== PROTOCOL_VERSION) return;
  const origin = event.origin;
  switch (message.type) {
    case 'q7:hello':
      return onHello(origin, session);
    case 'q7:auth':
      return void onAuth(message, origin);
  }
  if (!isOfferId(message.id)) return;
  switch (message.type) {
    case 'q7:save-chunk':
    case 'q7:save-end':
      return onPart(message, origin);
    case 'q7:save':
    case 'q7:save-begin':
      if (!takesKind(session.protocol, message.kind)) return answerSaved({ id: message.id, origin }, 'bad_kind');
      if (message.type === 'q7:save') return onWhole(message, origin, session);
      return onBegin(message, origin, session);
  }
}

export function cancelOffer(): void {
  dropOffer('cancelled');
}

/** The record that tells the back end where the file goes. */
function saveMeta(offer: Offer, state: DeskState): Record<string, unknown> {
  return {
    kind: offer.kind,
    name: offer.name,
    instance: offer.kind === 'bedrock' ? null : (state.instanceId ?? null),
    world: NEEDS_WORLD.has(offer.kind) ? (state.worldDir ?? null) : null,
    origin: offer.origin,
    url: offer.url ?? null,
    mod_confirmed: offer.kind === 'mod' ? state.modConfirmed : false,
    chunk: offer.chunk?.token ?? null,
  };
}

export interface Saved {
  path: string;
  command?: string;
}

/** Saves the waiting offer into the chosen place, and tells the tool how it went. */
export async function saveOffer(onSaved: (saved: Saved, offer: Offer) => void): Promise<void> {
  const state = desk.get();
  const offer = state.offer;
  if (!offer) return;
  change({ saving: true });
  if (offer.kind === 'command' && offer.text !== undefined) {
    void navigator.clipboard.writeText(offer.text).catch(() => undefined);
  }
  const body = offer.bytes ?? new TextEncoder().encode(offer.text ?? '');
  try {
    const answer = await invoke<ToolSaved>('tool_save', body, {
      'x-q7-save': encodeURIComponent(JSON.stringify(saveMeta(offer, state))),
    });
    const command = offer.kind === 'function' ? answer.extra.find((item) => item.startsWith('/function ')) : undefined;
    document.body.dataset.saved = answer.path;
    if (command) document.body.dataset.savedCommand = command;
    post(offer.origin, {
      type: 'q7:saved',
      id: offer.id,
      ok: true,
      path: answer.path,
      ...(command ? { command } : {}),
    });
    onSaved({ path: answer.path, command }, offer);
  } catch (thrown) {
    const error = errorOf(thrown);
    document.body.dataset.saveError = error.message;
    change({ status: { ok: false, text: error.message } });
    answerSaved(offer, saveErrorOf(error.context), error.message);
  } finally {
    if (offer.chunk) remember(offer.id);
    // An offer that came while this one was saved waits on.
    change(isCurrent(offer) ? { saving: false, offer: undefined, modConfirmed: false } : { saving: false });
  }
}

export async function chooseInstance(id: string | undefined): Promise<void> {
  change({ instanceId: id, worlds: [], worldDir: undefined });
  if (id === undefined) return;
  const worlds = await api
    .listWorlds({ id })
    .then(({ worlds: found }) => found)
    .catch(() => []);
  if (desk.get().instanceId === id) change({ worlds, worldDir: worlds[0]?.dir });
}

/** Reads what the page needs, and starts to listen to the tool. */
export async function startDesk(frame: () => Window | null): Promise<ToolSession | undefined> {
  frameWindow = frame;
  let session: ToolSession;
  try {
    session = await api.toolSession();
  } catch (thrown) {
    change({ failed: errorOf(thrown) });
    return undefined;
  }
  const [instances, settings] = await Promise.all([
    api.listInstances().catch(() => []),
    api.getSettings().catch(() => undefined),
  ]);
  const selected = instances.find(({ id }) => id === settings?.selectedInstance) ?? instances[0];
  // The frame appears with the session, and its first message may come at once.
  change({ session, instances, instanceId: selected?.id });
  window.addEventListener('message', onMessage);
  await chooseInstance(selected?.id);
  return session;
}

export function confirmMod(ticked: boolean): void {
  change({ modConfirmed: ticked });
}

export function chooseWorld(dir: string): void {
  change({ worldDir: dir });
}

export function dismissStatus(): void {
  change({ status: undefined });
}

export function setStatus(status: Status): void {
  change({ status });
}
