// What the player is told when a job ends.
import type { TaskInfo } from '../api/generated';
import { countText, isolated, optionalText, textOf } from '../i18n';
import { crashChangeText } from '../i18n/crashChange';
import { joinLines } from '../i18n/format';
import { Notes } from './notes';
import type { Toast } from './toasts';

type Wording = (notes: Notes, job: TaskInfo) => Toast[];

function toast(warn: boolean, title: string, body?: string): Toast[] {
  return [{ kind: warn ? 'warn' : 'ok', title, body }];
}

const ok = (title: string, body?: string) => toast(false, title, body);

/** A warning is a code and its details as a query, "needsOff?mod=A&needs=B". One without a text is shown as it came.
 *  A warning of a failure says why after its own words: in the reason's words, else in the error's message. */
function warningText(warning: string): string {
  const query = warning.indexOf('?');
  const code = query < 0 ? warning : warning.slice(0, query);
  const details: Record<string, string> =
    query < 0 ? {} : Object.fromEntries(new URLSearchParams(warning.slice(query + 1)));
  const text = optionalText(`task.warn.${code}`, details) ?? warning;
  const why = (details.reason && optionalText(`err.reason.${details.reason}`, details)) || details.message;
  return why ? `${text} ${why}` : text;
}

/** Good news, unless the job left warnings: those follow the given lines. */
function withWarnings(notes: Notes, title: string, ...lines: (string | false | undefined)[]): Toast[] {
  return toast(notes.has('warn'), title, joinLines(...lines, ...notes.values('warn').map(warningText)));
}

function sourceLines(notes: Notes): (string | undefined)[] {
  const packs = notes.values('cfpack').map((counts) => counts.split('/'));
  return [
    ...notes.values('src').map((source) => optionalText(`src.from.${source.toLowerCase()}`)),
    ...packs.map(([cf, mr, hub]) => textOf('cf.packBody', { cf, mr, hub })),
  ];
}

const done: Wording = (notes, { kind, title }) => {
  const deps = kind === 'content' ? notes.count('deps') : 0;
  const heading =
    deps > 0
      ? countText('task.done.contentDeps', deps, { title })
      : optionalText(`task.done.${kind}`, { title, n: notes.count('updated') });
  return withWarnings(notes, heading ?? title, ...sourceLines(notes));
};

const launch: Wording = (notes) => [
  ...(notes.has('noQuickPlay') ? toast(true, textOf('worlds.noQuickPlayToast')) : []),
  ...(notes.has('skinFailed') ? toast(true, textOf('skins.skinFailedToast')) : []),
];

const cfmanual: Wording = (notes) =>
  notes.count('cfadopted') > 0 && !notes.has('cfleft') && !notes.has('cfstopped') ? ok(textOf('cfm.allDone')) : [];

const model: Wording = (notes, { title }) =>
  ok(
    textOf('model.done', { title }),
    joinLines(textOf('model.where', { path: notes.value('model') }), notes.value('modelhint')),
  );

const world: Wording = (notes, { title }) =>
  notes.has('seed')
    ? ok(textOf('task.done.world', { title }), textOf('hub.seedStarting', { seed: notes.value('seed') }))
    : [];

const perf: Wording = (notes) => {
  const level = optionalText(`perf.${notes.value('perf')}`) ?? textOf('perf.off');
  const body = textOf(notes.has('optionsOnly') ? 'perf.doneOptions' : 'perf.doneBody', {
    installed: notes.count('installed'),
    removed: notes.count('removed'),
    options: notes.count('options'),
  });
  const kept = notes.values('kept');
  const keptLine = kept.length > 0 && textOf('perf.kept', { mods: kept.join(', ') });
  return withWarnings(notes, `${textOf('task.done.perf')}: ${level}`, body, keptLine);
};

const bisect: Wording = (notes, { title }) => {
  const outcome = notes.value('bisect') ?? 'cancelled';
  const heading = optionalText(`bisect.toast.${outcome}`, { title }) ?? textOf('bisect.toast.ended', { title });
  return toast(outcome === 'found', heading, notes.values('culprit').join(' + '));
};

const share: Wording = (notes, { title }) => {
  const counts = { ok: notes.count('shareOk'), other: notes.count('shareOther'), missing: notes.count('shareMissing') };
  const body = joinLines(textOf('share.doneBody', counts), ...notes.values('missing').map((name) => `• ${name}`));
  return toast(counts.missing > 0 || counts.other > 0, textOf('task.done.share', { title }), body);
};

const fix: Wording = (notes) => {
  const advice = notes.has('advice');
  const changes = notes.values('change').map(crashChangeText);
  return toast(advice, textOf(advice ? 'crash.fixAdvice' : 'crash.fixed'), joinLines(...changes));
};

const repair: Wording = (notes, { title }) => {
  const fixed = notes.count('fixed');
  const unrepaired = notes.values('unrepaired');
  return toast(
    unrepaired.length > 0,
    textOf('repair.done', { title }),
    joinLines(
      countText('repair.body', fixed, { checked: notes.count('checked'), fixed }),
      notes.has('affected') && textOf('repair.affected', { names: notes.values('affected').join(', ') }),
      unrepaired.length > 0 && textOf('repair.unrepaired', { files: unrepaired.join(', ') }),
    ),
  );
};

const importdir: Wording = (notes, { title }) => {
  const mods = notes.count('mods');
  const worlds = notes.count('worlds');
  const form = mods === 1 ? (worlds === 1 ? '11' : '1m') : worlds === 1 ? 'm1' : '';
  const warnings = notes.values('warn').map((warning) => optionalText(`imp.note.${warning}`) ?? warning);
  return ok(
    textOf('task.done.importdir', { title }),
    joinLines(textOf(`task.done.importdirBody${form}`, { mods, worlds }), ...warnings),
  );
};

/** The kinds that say more than "done". */
const WORDINGS: Partial<Record<TaskInfo['kind'], Wording>> = {
  bisect,
  cfmanual,
  fix,
  importdir,
  launch,
  move: () => ok(textOf('set.moved')),
  perf,
  repair,
  // A start that the player stopped ends as asked, with nothing to tell.
  server: (notes, { title }) =>
    notes.has('stopped') ? [] : ok(textOf(notes.has('pid') ? 'host.startingToast' : 'host.readyToast', { title })),
  share,
  world,
};

function failure({ id, kind, title, instanceId, error, logFile }: TaskInfo): Toast {
  const { log, bisect, diagnosis } = error?.context ?? {};
  const logs = log ?? logFile ?? undefined;
  const crashOf = (kind === 'launch' && instanceId) || undefined;
  const crash = (body: string): Toast => ({
    kind: 'bad',
    title: textOf('crash.toast', { title }),
    body,
    logs,
    crashOf,
  });
  if (crashOf && bisect === 'auto') return crash(textOf('bisect.askToast'));
  if (diagnosis) return crash(diagnosis);
  const task = textOf(`task.${kind}`, { title });
  // A pack's new instance that the player has begun to use stays.
  const kept = error?.context.keptFor && optionalText(`task.kept.${error.context.keptFor}`);
  const failed: Toast = {
    kind: 'bad',
    title: textOf('task.failed', { task }),
    body: kept || undefined,
    error: error ?? undefined,
    logs,
  };
  return { ...failed, retryOfJob: id, crashOf: error?.context.reason === 'gameCrashed' ? crashOf : undefined };
}

export function finishedToasts(task: TaskInfo): Toast[] {
  const job = { ...task, title: isolated(task.title) };
  if (job.state === 'failed') return [failure(job)];
  const notes = new Notes(job.notes);
  // Files are still missing: the manual-download dialog takes over.
  if (notes.count('cfmanual') > 0) return [];
  const wording = notes.has('model') ? model : (WORDINGS[job.kind] ?? done);
  return wording(notes, job);
}
