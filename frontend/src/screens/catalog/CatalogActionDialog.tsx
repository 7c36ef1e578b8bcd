import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { api } from '../../api/bridge';
import type { HubCard, InstanceView } from '../../api/generated';
import { textOf } from '../../i18n';
import { formatBytes } from '../../i18n/format';
import { type Account, activeAccount, useAccounts } from '../../stores/accounts';
import { contentQuery, installProject } from '../../stores/content';
import {
  createInstance,
  instancesQuery,
  loaderName,
  mcVersionsQuery,
  useSelectedInstance,
} from '../../stores/instances';
import { invalidate, MINUTE_MS } from '../../stores/queryClient';
import { changeSettings } from '../../stores/settings';
import { useStore } from '../../stores/store';
import { track } from '../../stores/tasks';
import { pushToast, toastFailure } from '../../stores/toasts';
import {
  Button,
  Checkbox,
  Dialog,
  ErrorPanel,
  Field,
  Loading,
  Note,
  Select,
  Thumb,
  useAction,
  useArmed,
} from '../../ui';
import { SourceBadge } from '../discover/SourceBadge';
import { copyHeadCommand } from '../tools/heads';
import {
  bestCatalogFile,
  type BestFile,
  candidates,
  catalogActionDialog,
  dataText,
  editionOf,
  openCatalogAction,
  serverAddress,
  targetVersion,
} from './actionDialog';
import {
  failedPlan,
  failureOf,
  type FilePlans,
  filePlan,
  installableNeed,
  installPlan,
  type NewInstanceFile,
  type Plan,
} from './actionPlan';
import { catalogHostLabel, catalogPlanQuery, catalogProjectQuery, catalogTextureQuery, contentKindOf } from './catalog';

const NEW = 'new';
const close = () => catalogActionDialog.set(null);

const TAKES_INSTANCE = new Set(['content.install', 'seed.play', 'server.join', 'schematic.drop', 'model.install']);
const MAY_MAKE_INSTANCE = new Set(['seed.play', 'server.join']);
const IRIS_SLUG = 'iris';

function useBestFile(item: HubCard): NewInstanceFile {
  const wanted = item.action === 'content.install' && contentKindOf(item.kind) === 'mod';
  const project = useQuery({ ...catalogProjectQuery(item.id, null), enabled: wanted });
  const versions = useQuery({ ...mcVersionsQuery, enabled: wanted });
  if (!project.data || !versions.data) {
    return { reading: wanted && (project.isPending || versions.isPending), failure: failureOf(project, versions) };
  }
  const releases = versions.data.versions.filter(({ kind }) => kind === 'release').map(({ id }) => id);
  return { best: bestCatalogFile(project.data.files, releases) };
}

/** Whether a shader pack may bring the shader loader along: on a loader that takes it, unless it is there. */
function useOffersIris(item: HubCard, instance: InstanceView | undefined): boolean {
  const shader = item.action === 'content.install' && contentKindOf(item.kind) === 'shader';
  const loader = instance?.loader.loader;
  const fits = shader && loader !== undefined && loader !== 'vanilla' && loader !== 'forge';
  const rows = useQuery({ ...contentQuery(instance?.id ?? ''), enabled: fits });
  return fits && rows.data !== undefined && !rows.data.some(({ slug }) => slug?.toLowerCase() === IRIS_SLUG);
}
const CONFIRMS = new Set([
  'content.install',
  'seed.play',
  'server.join',
  'schematic.drop',
  'skin.apply',
  'cape.apply',
  'bedrock.import',
  'model.install',
  'tool.open',
]);

function useFilePlans(item: HubCard, instance: InstanceView | undefined): FilePlans {
  const schematic = useQuery({
    queryKey: ['schemplan', item.id, instance?.id],
    queryFn: () => api.schematicPlan({ id: item.id, instance: instance!.id }),
    enabled: item.action === 'schematic.drop' && instance !== undefined,
    staleTime: MINUTE_MS,
  });
  const model = useQuery({
    queryKey: ['modelplan', item.id, instance?.id],
    queryFn: () => api.modelPlan({ id: item.id, instance: instance!.id }),
    enabled: item.action === 'model.install' && instance !== undefined,
    staleTime: MINUTE_MS,
    retry: false,
  });
  const read = item.action === 'schematic.drop' ? schematic : model;
  return {
    schematic: schematic.data,
    model: model.data,
    failure: failureOf(read),
    loading: instance !== undefined && read.isPending,
  };
}

function usePlan(
  item: HubCard,
  instance: InstanceView | undefined,
  newName: string,
  files: Plan,
  newFile: NewInstanceFile,
): Plan {
  const kind = contentKindOf(item.kind);
  const planned = useQuery({
    ...catalogPlanQuery(item.id, instance?.id ?? ''),
    enabled: item.action === 'content.install' && instance !== undefined && kind !== 'modpack' && kind !== 'world',
  });
  const bedrock = useQuery({
    queryKey: ['hasbedrock'],
    queryFn: () => api.hasBedrock(),
    enabled: item.action === 'bedrock.import',
    staleTime: MINUTE_MS,
  });
  const inst = instance?.name ?? newName;
  switch (item.action) {
    case 'content.install':
      return installPlan(kind, instance, newFile, planned, newName);
    case 'seed.play':
      if (editionOf(item) === 'bedrock') return { blocked: textOf('hub.bedrockSeed'), notes: [], loading: false };
      return {
        text: textOf('hub.will.seed', { seed: dataText(item, 'seed') ?? '', mc: targetVersion(item), inst }),
        notes: [textOf('hub.seedQuickPlay')],
        loading: false,
      };
    case 'server.join':
      if (editionOf(item) === 'bedrock') return { blocked: textOf('hub.bedrockServer'), notes: [], loading: false };
      return { text: textOf('hub.will.server', { addr: serverAddress(item), inst }), notes: [], loading: false };
    case 'skin.apply': {
      const slim = ['slim', 'alex'].includes(dataText(item, 'model') ?? '');
      const model = textOf(slim ? 'skins.slim' : 'skins.classic');
      return {
        text: textOf('hub.will.skin', { name: item.title, model }),
        notes: [textOf('hub.skinLocal')],
        loading: false,
      };
    }
    case 'cape.apply':
      return { text: textOf('hub.will.cape', { name: item.title }), notes: [textOf('hub.skinLocal')], loading: false };
    case 'bedrock.import': {
      const failure = failureOf(bedrock);
      if (failure) return failedPlan(failure);
      if (bedrock.isPending) return { notes: [], loading: true };
      if (!bedrock.data) return { blocked: textOf('hub.noBedrock'), notes: [], loading: false };
      return { text: textOf('hub.will.bedrock', { name: item.title }), notes: [], loading: false };
    }
    case 'schematic.drop':
    case 'model.install':
      return files;
    case 'tool.open':
      return { text: textOf('hub.will.tool'), notes: [], loading: false };
    default:
      return { text: textOf('hub.will.open'), notes: [], loading: false };
  }
}

interface Choice {
  instance?: InstanceView;
  /** For a new instance of the mod's own. */
  best?: BestFile;
  /** Wear the skin, or add the shader loader. */
  option: boolean;
  account?: Account;
  /** Also install what a schematic or model needs. */
  needs: boolean;
  md5: string;
  plans: FilePlans;
}

async function installIntoNew(item: HubCard, best: BestFile): Promise<void> {
  const made = await createInstance({
    name: `${loaderName(best.loader)} ${best.mc}`,
    mc: best.mc,
    loader: best.loader,
    loaderVersion: null,
  });
  await changeSettings({ selectedInstance: made.id });
  installProject(item.id, () =>
    api.installHub({ instance: made.id, id: item.id, md5: best.md5, title: item.title, withIris: false }),
  );
}

async function confirm(item: HubCard, choices: Choice): Promise<void> {
  const { instance, best, option: wear, account, plans } = choices;
  if (instance) await changeSettings({ selectedInstance: instance.id }).catch(() => undefined);
  const retry = () => openCatalogAction(item);
  const follow = (job: number | null) => job !== null && track(job, retry);
  switch (item.action) {
    case 'content.install':
      if (!instance) {
        await installIntoNew(item, best!);
        break;
      }
      // Marked as installing, so that the entry's page and row show it busy.
      installProject(item.id, () =>
        api.installHub({ instance: instance.id, id: item.id, md5: null, title: item.title, withIris: wear }),
      );
      break;
    case 'seed.play':
      follow(await api.seedPlay({ id: item.id, instance: instance?.id ?? null }));
      break;
    case 'server.join':
      follow(await api.hubServerJoin({ id: item.id, instance: instance?.id ?? null, join: true }));
      break;
    case 'skin.apply':
    case 'cape.apply': {
      // A signed-in KVN ID keeps its wardrobe on the service; a guest's is on this computer.
      if (account?.kind === 'q7Id' && !account.signedOut) {
        await api.q7idFromHub({ id: account.id, hubId: item.id, wear });
        await invalidate(['q7prof', account.id], ['q7ward', account.id]);
      } else {
        await api.hubSkinApply({ id: item.id, wear });
        await invalidate(['skins']);
      }
      const skin = item.action === 'skin.apply';
      pushToast({
        kind: 'ok',
        title: textOf(skin ? 'hub.skinAdded' : 'hub.capeAdded', { name: item.title }),
        body: wear ? textOf('hub.skinWearing') : undefined,
      });
      break;
    }
    case 'bedrock.import':
      follow(await api.bedrockImport({ id: item.id, title: item.title }));
      break;
    case 'schematic.drop': {
      const installNeeds = choices.needs && (plans.schematic?.missing.length ?? 0) > 0;
      follow(await api.schematicDrop({ id: item.id, instance: instance!.id, installNeeds, title: item.title }));
      break;
    }
    case 'model.install': {
      follow(await api.modelInstall({ instance: instance!.id, id: item.id, md5: choices.md5, title: item.title }));
      const need = installableNeed(plans.model);
      if (choices.needs && need) {
        const { title, modid, cf, mr, hub } = need;
        follow(
          await api.installMerged({
            instance: instance!.id,
            title: title ?? modid,
            cf,
            mr,
            hub,
            file: null,
            withIris: false,
          }),
        );
      }
      break;
    }
    case 'tool.open':
      await openTool(item);
  }
  await invalidate(['instances']);
  close();
}

/** A tool that cannot have its window opens on the maker's site instead. */
async function openTool(item: HubCard): Promise<void> {
  const embed = dataText(item, 'embed_url');
  const url = embed?.startsWith('https://') ? embed : item.sourceUrl;
  const id = item.id.slice(item.id.lastIndexOf(':') + 1);
  await api.toolOpen({ id, url: url || null }).catch(() => api.openKvn({ url }));
}

function Preview({ item }: { item: HubCard }) {
  const png = dataText(item, 'png');
  const wearable = item.action === 'skin.apply' || item.action === 'cape.apply';
  const texture = useQuery({ ...catalogTextureQuery(png), enabled: png !== undefined && wearable });
  return <Thumb src={texture.data ?? (item.thumb || null)} name={item.title} size={56} />;
}

function ActionDialog({ item, viaLink, serial }: { item: HubCard; viaLink: boolean; serial: number }) {
  // A link may replace the dialog under the pointer of a player about to confirm the one before.
  const armed = useArmed(serial);
  const instances = useQuery(instancesQuery).data ?? [];
  const selected = useSelectedInstance();
  const offered = candidates(item, instances);
  const newFile = useBestFile(item);
  const { best } = newFile;
  const mayMake = MAY_MAKE_INSTANCE.has(item.action) || best !== undefined;
  const first = offered.find(({ id }) => id === selected?.id && item.action !== 'server.join') ?? offered[0];
  // Until the player picks, the best candidate, which may arrive after the dialog opened.
  const [picked, setChosen] = useState<string>();
  const chosen = picked ?? first?.id ?? NEW;
  const [option, setOption] = useState(true);
  const [needs, setNeeds] = useState(true);
  const [pickedFile, setPickedFile] = useState<string>();
  const instance = offered.find(({ id }) => id === chosen);
  const newName =
    item.action === 'seed.play'
      ? textOf('hub.newVanilla', { mc: targetVersion(item) })
      : best
        ? textOf('hub.newModInstance', { loader: loaderName(best.loader), mc: best.mc })
        : textOf('hub.newVanillaLatest');
  const plans = useFilePlans(item, instance);
  const modelFiles = plans.model?.files ?? [];
  const md5 = pickedFile ?? (modelFiles.find(({ primary }) => primary) ?? modelFiles[0])?.md5 ?? '';
  const plan = usePlan(item, instance, newName, filePlan(item, instance, plans, md5), instance ? {} : newFile);
  const offersIris = useOffersIris(item, instance);
  const withOption = offersIris || item.action === 'skin.apply' || item.action === 'cape.apply';
  const account = activeAccount(useAccounts());
  const run = useAction(() =>
    confirm(item, { instance, best, option: withOption && option, account, needs, md5, plans }),
  );
  const schematicNeeds = plans.schematic?.canInstallNeeds ? plans.schematic.missing : [];
  const modelNeed = installableNeed(plans.model);
  const needsOption =
    item.action === 'schematic.drop' && schematicNeeds.length > 0
      ? schematicNeeds.join(', ')
      : item.action === 'model.install' && modelNeed
        ? (modelNeed.title ?? modelNeed.modid)
        : undefined;
  const choosing = TAKES_INSTANCE.has(item.action) && (offered.length > 0 || mayMake);
  const ready = !choosing || instance !== undefined || (mayMake && chosen === NEW);
  const takesConfirm = armed && ready && !plan.loading;
  const confirms = CONFIRMS.has(item.action) && !plan.blocked && !plan.failure;
  const url = item.sourceUrl;

  const actions = (
    <>
      <Button onClick={close}>{textOf('act.cancel')}</Button>
      {url && <Button onClick={() => toastFailure(api.openKvn({ url }))}>{textOf('hub.openOnKvn')}</Button>}
      {confirms && (
        <Button type="submit" variant="primary" busy={run.busy} disabled={run.busy || !takesConfirm}>
          {textOf(`hub.do.${item.action}` as 'hub.do.open.url')}
        </Button>
      )}
    </>
  );
  return (
    <Dialog
      title={textOf(viaLink ? 'link.title' : 'hub.confirmTitle')}
      subtitle={viaLink ? textOf('link.sub') : undefined}
      actions={actions}
      onClose={close}
      onSubmit={confirms && takesConfirm ? () => void run.run() : undefined}
    >
      <div className="stack">
        <div className="catalog-action-head">
          <Preview item={item} />
          <div className="stack tight grow">
            <span className="catalog-card-title">
              <span className="truncate">{item.title}</span>
              <SourceBadge source="hubkvn" />
            </span>
            <span className="hint">{catalogHostLabel(item)}</span>
            {item.summary && (
              <span className="hint">
                <bdi>{item.summary}</bdi>
              </span>
            )}
          </div>
        </div>
        {choosing && (
          <Field label={textOf('hub.instance')}>
            <Select value={chosen} onChange={setChosen}>
              {offered.map(({ id, name }) => (
                <option key={id} value={id}>
                  {name}
                </option>
              ))}
              {mayMake && <option value={NEW}>{newName}</option>}
            </Select>
          </Field>
        )}
        {plan.failure ? (
          <ErrorPanel error={plan.failure.error} onRetry={plan.failure.retry} />
        ) : plan.loading ? (
          <Loading />
        ) : plan.blocked ? (
          <Note tone="warn">{plan.blocked}</Note>
        ) : (
          <p>{plan.text}</p>
        )}
        {!plan.blocked &&
          plan.notes.map((note) => (
            <p key={note} className="hint">
              {note}
            </p>
          ))}
        {!plan.blocked && !plan.loading && item.action === 'model.install' && modelFiles.length > 1 && (
          <Field label={textOf('hub.modelFile')}>
            <Select value={md5} onChange={setPickedFile}>
              {modelFiles.map((file) => (
                <option key={file.md5} value={file.md5}>
                  {file.size === null ? file.name : `${file.name} · ${formatBytes(file.size)}`}
                </option>
              ))}
            </Select>
          </Field>
        )}
        {!plan.blocked && !plan.loading && needsOption !== undefined && (
          <Checkbox checked={needs} onChange={setNeeds}>
            {textOf('hub.alsoNeeds', { mods: needsOption })}
          </Checkbox>
        )}
        {!plan.blocked && !plan.failure && withOption && (
          <Checkbox checked={option} onChange={setOption}>
            {textOf(offersIris ? 'hub.alsoIris' : item.action === 'skin.apply' ? 'hub.wearNow' : 'hub.wearCapeNow')}
          </Checkbox>
        )}
        {item.sub === 'heads' && (
          <div className="cluster">
            <Button onClick={() => toastFailure(copyHeadCommand(item, instance?.mc ?? selected?.mc ?? null))}>
              {textOf('heads.copy')}
            </Button>
          </div>
        )}
        {run.error && <ErrorPanel error={run.error} compact />}
      </div>
    </Dialog>
  );
}

/** Confirms a catalog entry's action, from a card or from a link. */
export function CatalogActionDialog() {
  const open = useStore(catalogActionDialog);
  return open ? <ActionDialog key={open.serial} {...open} /> : null;
}
