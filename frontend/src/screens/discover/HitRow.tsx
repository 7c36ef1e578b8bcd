import { Download, ExternalLink } from 'lucide-react';
import { api } from '../../api/bridge';
import type { InstanceView, SearchHit } from '../../api/generated';
import { textOf } from '../../i18n';
import { formatCount, joinFacts } from '../../i18n/format';
import { installProject, useInstalling } from '../../stores/content';
import { go } from '../../stores/route';
import { toastFailure } from '../../stores/toasts';
import { Button, Row, Tag, Thumb } from '../../ui';
import { openCatalogEntry } from '../catalog/actionDialog';
import { installCatalogEntry } from '../catalog/catalog';
import { fitsInstance, isInstalled, LOADER_TAGS, projectRouteId } from './hits';
import { SourceBadge } from './SourceBadge';

/** The names that players know the loader tags by; any other is shown as written. */
const TAG_NAMES: Record<string, string> = {
  fabric: 'Fabric',
  quilt: 'Quilt',
  neoforge: 'NeoForge',
  forge: 'Forge',
  legacyfabric: 'Legacy Fabric',
  babric: 'Babric',
  iris: 'Iris',
  optifine: 'OptiFine',
  canvas: 'Canvas',
  vanilla: 'Vanilla',
  minecraft: 'Vanilla',
  datapack: 'Data pack',
};

const RELEASE_VERSION = /^\d+\.\d+(\.\d+)?$/;

/**
 * "1.19–1.21": the major and minor number of the oldest and newest release that a project names, or the one. A
 * snapshot or pre-release says nothing of the range, and none at all gives no range.
 */
export function versionRange(versions: readonly string[]): string | undefined {
  const minors = versions
    .filter((version) => RELEASE_VERSION.test(version))
    .map((version) => version.split('.').slice(0, 2).join('.'))
    .sort((a, b) => a.localeCompare(b, undefined, { numeric: true }));
  const [first, last] = [minors[0], minors.at(-1)];
  return first === last ? first : `${first}–${last}`;
}

/** The loaders, shader loaders and server platforms among a project's tags, each name once. */
export function loaderTags(tags: readonly string[]): string[] {
  const names = tags
    .filter((tag) => LOADER_TAGS.has(tag.toLowerCase()))
    .map((tag) => TAG_NAMES[tag.toLowerCase()] ?? tag);
  return names.filter((name, at) => names.findIndex((other) => other.toLowerCase() === name.toLowerCase()) === at);
}

function meta(hit: SearchHit): string {
  const catalog = hit.source === 'hubkvn';
  return joinFacts(
    textOf(`disc.type.${hit.contentType}`),
    ...loaderTags(hit.categories),
    versionRange(hit.versions),
    catalog &&
      hit.mcMatch?.mc &&
      textOf(hit.mcMatch.installable ? 'disc.oneClick' : 'disc.pageOnly', { mc: hit.mcMatch.mc }),
    textOf(catalog ? 'disc.hubDownloads' : 'disc.downloads', { n: formatCount(hit.downloads) }),
    hit.author && textOf('disc.by', { author: hit.author }),
  );
}

function InstallButton({ hit, instance }: { hit: SearchHit; instance: InstanceView | undefined }) {
  const routeId = projectRouteId(hit);
  const installing = useInstalling(routeId);
  if (isInstalled(hit, instance)) {
    return <Tag tone="ok">{textOf('act.installed')}</Tag>;
  }
  if (hit.source === 'hubkvn') {
    const url = hit.sourceUrl;
    const offered =
      hit.installable &&
      hit.contentType !== 'modpack' &&
      hit.contentType !== 'world' &&
      instance !== undefined &&
      !(hit.contentType === 'mod' && instance.loader.loader === 'vanilla');
    if (offered) {
      // A shader pack is confirmed first: it may need its loader alongside.
      const install =
        hit.contentType === 'shader' ? () => openCatalogEntry(hit.id) : () => installCatalogEntry(hit, instance);
      return (
        <Button size="small" icon={Download} busy={installing} disabled={installing} onClick={install}>
          {textOf(installing ? 'act.installing' : 'act.install')}
        </Button>
      );
    }
    return url ? (
      <Button size="small" icon={ExternalLink} onClick={() => toastFailure(api.openKvn({ url }))}>
        {textOf('hub.openOnKvn')}
      </Button>
    ) : null;
  }
  const title = hit.title;
  if (hit.contentType === 'modpack') {
    const install =
      hit.source === 'curseforge'
        ? () => api.installCfModpack({ id: Number(hit.id), file: null, title })
        : () => api.installModpack({ project: hit.id, version: null, title });
    return (
      <Button
        size="small"
        icon={Download}
        busy={installing}
        disabled={installing}
        onClick={() => installProject(routeId, install)}
      >
        {textOf(installing ? 'act.installing' : 'disc.newInstance')}
      </Button>
    );
  }
  const fits = fitsInstance(hit.contentType, hit.categories, hit.versions, instance);
  const why = !instance
    ? textOf('disc.noInstance')
    : fits
      ? textOf('disc.installTo', { name: instance.name })
      : textOf('disc.notFit');
  const install = () =>
    api.installMerged({
      instance: instance!.id,
      title,
      cf: hit.alt.cf,
      mr: hit.alt.mr,
      hub: hit.alt.hub,
      file: null,
      withIris: false,
    });
  return (
    <Button
      size="small"
      icon={installing ? undefined : Download}
      title={why}
      busy={installing}
      disabled={!fits || installing}
      onClick={() => installProject(routeId, install)}
    >
      {textOf(installing ? 'act.installing' : 'act.install')}
    </Button>
  );
}

export function HitRow({ hit, instance }: { hit: SearchHit; instance: InstanceView | undefined }) {
  const catalog = hit.source === 'hubkvn';
  const tag = !catalog && hit.alsokvn ? 'disc.alsoKvn' : catalog && hit.onlykvn ? 'disc.onlyKvn' : undefined;
  return (
    <Row
      className="hit-row"
      picture={<Thumb src={hit.iconUrl} name={hit.title} />}
      title={hit.title}
      tags={
        <>
          <SourceBadge source={hit.source} />
          {tag && <Tag tone="accent">{textOf(tag)}</Tag>}
        </>
      }
      detail={meta(hit)}
      onOpen={() => go({ s: 'project', id: projectRouteId(hit), back: { s: 'discover' } })}
    >
      <InstallButton hit={hit} instance={instance} />
    </Row>
  );
}
