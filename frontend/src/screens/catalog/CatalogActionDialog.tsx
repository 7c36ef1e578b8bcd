import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { api } from '../../api/bridge';
import type { HubCard, InstanceView } from '../../api/generated';
import { textOf } from '../../i18n';
import { type Account, activeAccount, useAccounts } from '../../stores/accounts';
import { contentQuery, installProject } from '../../stores/content';
import {
  createInstance,
  instancesQuery,
  instanceTag,
  loaderName,
  mcVersionsQuery,
  useSelectedInstance,
} from '../../stores/instances';
import { MINUTE_MS } from '../../stores/queryClient';
import { invalidate } from '../../stores/queryClient';
import { useStore } from '../../stores/store';
import { track } from '../../stores/tasks';
import { pushToast, toastFailure } from '../../stores/toasts';
import { Button, Checkbox, Dialog, ErrorPanel, Field, Note, Select, Spinner, Thumb, useAction } from '../../ui';
import { SourceBadge } from '../discover/SourceBadge';
import {
  bestCatalogFile,
  type BestFile,
  catalogActionDialog,
  dataText,
  editionOf,
  openCatalogAction,
  serverAddress,
  targetVersion,
} from './actionDialog';
import { catalogHostLabel, contentKindOf } from './catalog';

const NEW = 'new';
const close = () => catalogActionDialog.set(null);

/** The instances that the action may go to; the first of them is offered first. */
function candidates(item: HubCard, instances: InstanceView[]): InstanceView[] {
  switch (item.action) {
    case 'seed.play':
      return instances.filter(({ mc }) => mc === targetVersion(item));
    case 'content.install':
      return contentKindOf(item.kind) === 'mod'
        ? instances.filter(({ loader }) => loader.loader !== 'vanilla')
        : instances;
    case 'server.join': {
      const versions = item.mc;
      const fits = ({ mc }: InstanceView) => versions.some((v) => mc === v || mc.startsWith(`${v}.`));
      return [...instances.filter(fits), ...instances.filter((one) => !fits(one))];
    }
    default:
      return instances;
  }
}

const TAKES_INSTANCE = new Set(['content.install', 'seed.play', 'server.join']);
const MAY_MAKE_INSTANCE = new Set(['seed.play', 'server.join']);
const IRIS_SLUG = 'iris';

/** The file of a mod that a new instance of its own would take. */
function useBestFile(item: HubCard): BestFile | undefined {
  const wanted = item.action === 'content.install' && contentKindOf(item.kind) === 'mod';
  const project = useQuery({
    queryKey: ['hubproject', item.id, null],
    queryFn: () => api.hubProject({ id: item.id, instance: null }),
    enabled: wanted,
    staleTime: 10 * MINUTE_MS,
    retry: 1,
  });
  const versions = useQuery({ ...mcVersionsQuery, enabled: wanted });
  if (!project.data || !versions.data) return undefined;
  const releases = versions.data.versions.filter(({ kind }) => kind === 'release').map(({ id }) => id);
  return bestCatalogFile(project.data.files, releases);
}

/** Whether a shader pack may bring the shader loader along: on a loader that takes it, unless it is there. */
function useOffersIris(item: HubCard, instance: InstanceView | undefined): boolean {
  const shader = item.action === 'content.install' && contentKindOf(item.kind) === 'shader';
  const loader = instance?.loader.loader;
  const fits = shader && loader !== undefined && loader !== 'vanilla' && loader !== 'forge';
  const rows = useQuery({ ...contentQuery(instance?.id ?? ''), enabled: fits });
  return fits && rows.data !== undefined && !rows.data.some(({ slug }) => slug?.toLowerCase() === IRIS_SLUG);
}
const CONFIRMS = new Set(['content.install', 'seed.play', 'server.join', 'skin.apply', 'cape.apply', 'bedrock.import']);

interface Plan {
  text?: string;
  blocked?: string;
  notes: string[];
  loading: boolean;
}

function usePlan(item: HubCard, instance: InstanceView | undefined, newName: string, best?: BestFile): Plan {
  const kind = contentKindOf(item.kind);
  const planned = useQuery({
    queryKey: ['hubplan', item.id, instance?.id],
    queryFn: () => api.hubPlan({ id: item.id, instance: instance!.id }),
    enabled: item.action === 'content.install' && instance !== undefined && kind !== 'modpack' && kind !== 'world',
    retry: false,
  });
  const bedrock = useQuery({
    queryKey: ['hasbedrock'],
    queryFn: () => api.hasBedrock(),
    enabled: item.action === 'bedrock.import',
  });
  const inst = instance?.name ?? newName;
  switch (item.action) {
    case 'content.install': {
      if (kind === 'modpack') return { blocked: textOf('hub.modpackOpen'), notes: [], loading: false };
      if (kind === 'world') return { blocked: textOf('hub.mapOpen'), notes: [], loading: false };
      if (!instance && best) {
        return {
          text: textOf('hub.will.install', { file: best.name, inst: newName }),
          notes: [textOf('hub.depsAuto')],
          loading: false,
        };
      }
      if (!instance) {
        const why = kind === 'mod' ? textOf('hub.needModInstance') : textOf('disc.noInstance');
        return { blocked: why, notes: [], loading: false };
      }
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
      return { text: textOf('hub.will.install', { file: pick.name, inst }), notes, loading: false };
    }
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
    case 'bedrock.import':
      if (bedrock.isPending) return { notes: [], loading: true };
      if (!bedrock.data) return { blocked: textOf('hub.noBedrock'), notes: [], loading: false };
      return { text: textOf('hub.will.bedrock', { name: item.title }), notes: [], loading: false };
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
}

async function installIntoNew(item: HubCard, best: BestFile): Promise<void> {
  const made = await createInstance({
    name: `${loaderName(best.loader)} ${best.mc}`,
    mc: best.mc,
    loader: best.loader,
    loaderVersion: null,
  });
  installProject(item.id, () =>
    api.installHub({ instance: made.id, id: item.id, md5: best.md5, title: item.title, withIris: false }),
  );
}

async function confirm(item: HubCard, { instance, best, option: wear, account }: Choice): Promise<void> {
  if (instance) await api.setSettings({ patch: { selectedInstance: instance.id } }).catch(() => undefined);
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
  }
  await invalidate(['instances']);
  close();
}

function Preview({ item }: { item: HubCard }) {
  const png = dataText(item, 'png');
  const texture = useQuery({
    queryKey: ['hubtex', png],
    queryFn: () => api.hubTexture({ url: png! }),
    enabled: png !== undefined && (item.action === 'skin.apply' || item.action === 'cape.apply'),
    retry: false,
  });
  return <Thumb src={texture.data ?? (item.thumb || null)} name={item.title} size={56} />;
}

function ActionDialog({ item, viaLink }: { item: HubCard; viaLink: boolean }) {
  const instances = useQuery(instancesQuery).data ?? [];
  const selected = useSelectedInstance();
  const offered = candidates(item, instances);
  const best = useBestFile(item);
  const mayMake = MAY_MAKE_INSTANCE.has(item.action) || best !== undefined;
  const first = offered.find(({ id }) => id === selected?.id && item.action !== 'server.join') ?? offered[0];
  // Until the player picks, the best candidate, which may arrive after the dialog opened.
  const [picked, setChosen] = useState<string>();
  const chosen = picked ?? first?.id ?? NEW;
  const [option, setOption] = useState(true);
  const instance = offered.find(({ id }) => id === chosen);
  const newName =
    item.action === 'seed.play'
      ? textOf('hub.newVanilla', { mc: targetVersion(item) })
      : best
        ? textOf('hub.newModInstance', { loader: loaderName(best.loader), mc: best.mc })
        : textOf('hub.newVanillaLatest');
  const plan = usePlan(item, instance, newName, instance ? undefined : best);
  const offersIris = useOffersIris(item, instance);
  const withOption = offersIris || item.action === 'skin.apply' || item.action === 'cape.apply';
  const account = activeAccount(useAccounts());
  const run = useAction(() => confirm(item, { instance, best, option: withOption && option, account }));
  const choosing = TAKES_INSTANCE.has(item.action) && (offered.length > 0 || mayMake);
  const ready = !choosing || instance !== undefined || (mayMake && chosen === NEW);
  const confirms = CONFIRMS.has(item.action) && !plan.blocked;
  const url = item.sourceUrl;

  const actions = (
    <>
      <Button onClick={close}>{textOf('act.cancel')}</Button>
      {url && <Button onClick={() => toastFailure(api.openKvn({ url }))}>{textOf('hub.openOnKvn')}</Button>}
      {confirms && (
        <Button type="submit" variant="primary" busy={run.busy} disabled={run.busy || plan.loading || !ready}>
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
      onSubmit={() => void run.run()}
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
            {item.summary && <span className="hint">{item.summary}</span>}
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
        {plan.loading ? <Spinner /> : plan.blocked ? <Note tone="warn">{plan.blocked}</Note> : <p>{plan.text}</p>}
        {!plan.blocked &&
          plan.notes.map((note) => (
            <p key={note} className="hint">
              {note}
            </p>
          ))}
        {!plan.blocked && withOption && (
          <Checkbox checked={option} onChange={setOption}>
            {textOf(offersIris ? 'hub.alsoIris' : item.action === 'skin.apply' ? 'hub.wearNow' : 'hub.wearCapeNow')}
          </Checkbox>
        )}
        {run.error && <ErrorPanel error={run.error} compact />}
      </div>
    </Dialog>
  );
}

/** Confirms a catalog entry's action, from a card or from a link. */
export function CatalogActionDialog() {
  const open = useStore(catalogActionDialog);
  return open ? <ActionDialog key={open.item.id} item={open.item} viaLink={open.viaLink} /> : null;
}
