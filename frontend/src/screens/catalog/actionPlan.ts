// What the action dialog says that its confirmation will do, from the reads that it has so far.
import type { UseQueryResult } from '@tanstack/react-query';
import type { CommandError } from '../../api/errors';
import type {
  ContentKind,
  HubCard,
  HubPick,
  InstanceView,
  MissingMod,
  ModelPlan,
  SchematicPlan,
} from '../../api/generated';
import { textOf } from '../../i18n';
import { formatBytes } from '../../i18n/format';
import { instanceTag } from '../../stores/instances';
import type { BestFile } from './actionDialog';

/** A read that failed, and how to try it again. */
export interface Failure {
  error: CommandError;
  retry: () => unknown;
}

export function failureOf(...reads: Pick<UseQueryResult, 'error' | 'refetch'>[]): Failure | undefined {
  const failed = reads.filter(({ error }) => error !== null);
  const error = failed[0]?.error;
  return error ? { error, retry: () => Promise.all(failed.map((read) => read.refetch())) } : undefined;
}

/** The file that a new instance of a mod's own would take, while it is read, or the failure to find it out. */
export interface NewInstanceFile {
  best?: BestFile;
  reading?: boolean;
  failure?: Failure;
}

/** What the confirmation will do, or why it cannot. */
export interface Plan {
  text?: string;
  blocked?: string;
  /** The read that says what will happen failed: nothing can be confirmed until it is read again. */
  failure?: Failure;
  notes: string[];
  loading: boolean;
}

export const failedPlan = (failure: Failure): Plan => ({ failure, notes: [], loading: false });

/** What a schematic or model brings, for the instance chosen. */
export interface FilePlans {
  schematic?: SchematicPlan;
  model?: ModelPlan;
  failure?: Failure;
  loading: boolean;
}

/** The first mod that the model needs and that some catalog has. */
export function installableNeed(plan: ModelPlan | undefined): MissingMod | undefined {
  return plan?.missing.find(({ hub, cf, mr }) => hub !== null || cf !== null || mr !== null);
}

const sizeNote = (size: number | null | undefined) => (size === null || size === undefined ? [] : [formatBytes(size)]);

/** What a schematic or a model's chosen file does to the instance. */
export function filePlan(item: HubCard, instance: InstanceView | undefined, plans: FilePlans, md5: string): Plan {
  const inst = instance?.name ?? '';
  if (item.action === 'schematic.drop') {
    if (!instance) return { blocked: textOf('disc.noInstance'), notes: [], loading: false };
    if (plans.failure) return failedPlan(plans.failure);
    if (plans.loading || !plans.schematic) return { notes: [], loading: true };
    const { file, folder, size, missing } = plans.schematic;
    const needs = missing.length > 0 ? [textOf('hub.schematicNeeds', { mods: missing.join(', ') })] : [];
    return {
      text: textOf('hub.will.schematic', { file, folder, inst }),
      notes: [...sizeNote(size), ...needs],
      loading: false,
    };
  }
  if (!instance) return { blocked: textOf('hub.needModInstance'), notes: [], loading: false };
  if (plans.failure) return failedPlan(plans.failure);
  if (plans.loading || !plans.model) return { notes: [], loading: true };
  const file = plans.model.files.find((one) => one.md5 === md5);
  if (!file) {
    return { blocked: textOf('hub.noFit', { inst, tag: instanceTag(instance) }), notes: [], loading: false };
  }
  const needs = plans.model.missing.map(({ title, modid }) => textOf('hub.modelNeeds', { mod: title ?? modid }));
  const hint = plans.model.reloadHint ? [plans.model.reloadHint] : [];
  return {
    text: textOf('hub.will.model', { file: file.name, folder: plans.model.target, inst }),
    notes: [...sizeNote(file.size), ...needs, ...hint],
    loading: false,
  };
}

type PlanRead = Pick<UseQueryResult<HubPick | null>, 'data' | 'error' | 'refetch' | 'isPending'>;

/** What installing content does: into the chosen instance, into a new one of the mod's own, or nothing. */
export function installPlan(
  kind: ContentKind | undefined,
  instance: InstanceView | undefined,
  newFile: NewInstanceFile,
  planned: PlanRead,
  newName: string,
): Plan {
  if (kind === 'modpack') return { blocked: textOf('hub.modpackOpen'), notes: [], loading: false };
  if (kind === 'world') return { blocked: textOf('hub.mapOpen'), notes: [], loading: false };
  if (!instance) return newInstancePlan(kind, newFile, newName);
  const failure = failureOf(planned);
  if (failure) return failedPlan(failure);
  if (planned.isPending) return { notes: [], loading: true };
  const pick = planned.data;
  if (!pick) {
    return {
      blocked: textOf('hub.noFit', { inst: instance.name, tag: instanceTag(instance) }),
      notes: [],
      loading: false,
    };
  }
  const notes = kind === 'mod' ? [textOf('hub.depsAuto')] : [];
  if (pick.trust === 'notVerified') notes.unshift(textOf('hub.versionNotVerified'));
  if (pick.trust === 'modrinthHash') notes.unshift(textOf('hub.verifiedByModrinth'));
  return { text: textOf('hub.will.install', { file: pick.name, inst: instance.name }), notes, loading: false };
}

/** With no instance to take it, a mod may bring one of its own, which is known only once its files are read. */
function newInstancePlan(kind: ContentKind | undefined, { best, reading, failure }: NewInstanceFile, newName: string) {
  if (best) {
    return {
      text: textOf('hub.will.install', { file: best.name, inst: newName }),
      notes: [textOf('hub.depsAuto')],
      loading: false,
    };
  }
  if (failure) return failedPlan(failure);
  if (reading) return { notes: [], loading: true };
  const why = kind === 'mod' ? textOf('hub.needModInstance') : textOf('disc.noInstance');
  return { blocked: why, notes: [], loading: false };
}
