import { useState } from 'react';
import { api } from '../../api/bridge';
import type { LoaderKind } from '../../api/generated';
import { textOf } from '../../i18n';
import { createInstance, loaderName, LONGEST_INSTANCE_NAME } from '../../stores/instances';
import { go } from '../../stores/route';
import { startJob } from '../../stores/tasks';
import { Button, Checkbox, Chips, Dialog, ErrorPanel, Field, Note, Select, TextField, useAction } from '../../ui';
import { type Build, defaultBuild, type InstanceDraft, useInstanceDraft } from './useInstanceDraft';

const LOADERS: LoaderKind[] = ['vanilla', 'fabric', 'quilt', 'neoforge', 'forge', 'legacyfabric', 'babric'];
const MOST_BUILDS = 200;

function GameVersionField({ draft: { versions, loader, mc, setMc } }: { draft: InstanceDraft }) {
  const [snapshots, setSnapshots] = useState(false);
  const kinds = ['release', snapshots && 'snapshot', loader === 'babric' && 'old_beta'];
  const offered = versions.data?.versions.filter(({ id, kind }) => kinds.includes(kind) || id === mc);
  return (
    <div className="stack tight">
      <Field label={textOf('new.version')}>
        <Select value={mc} disabled={!offered} onChange={setMc}>
          {versions.isPending && <option>{textOf('app.loading')}</option>}
          {offered?.map(({ id, kind }) => (
            <option key={id} value={id}>
              {kind === 'snapshot' ? `${id} (snapshot)` : id}
            </option>
          ))}
        </Select>
      </Field>
      <Checkbox checked={snapshots} onChange={setSnapshots}>
        {textOf('new.snapshots')}
      </Checkbox>
    </div>
  );
}

function buildLabel({ version, recommended, stable }: Build): string {
  if (recommended) return `${version} (${textOf('new.recommended')})`;
  return stable ? version : `${version} (${textOf('new.beta')})`;
}

function LoaderVersionField({ draft: { builds, build, setBuild } }: { draft: InstanceDraft }) {
  const best = defaultBuild(builds.data);
  const nothing = builds.isLoading ? textOf('app.loading') : '—';
  return (
    <Field label={textOf('new.loaderVersion')}>
      <Select value={build ?? ''} disabled={!best} onChange={setBuild}>
        <option value="">{best ? textOf('new.latestStable', { v: best }) : nothing}</option>
        {builds.data?.slice(0, MOST_BUILDS).map((each) => (
          <option key={each.version} value={each.version}>
            {buildLabel(each)}
          </option>
        ))}
      </Select>
    </Field>
  );
}

export function NewInstanceDialog({ onClose }: { onClose: () => void }) {
  const draft = useInstanceDraft();
  const { loader, mc, versions, builds, request } = draft;
  const create = useAction(async () => {
    if (!request) return;
    const { id } = await createInstance(request);
    startJob(() => api.installInstance({ id }));
    go({ s: 'instance', id });
  });

  const actions = (
    <>
      <Button onClick={onClose}>{textOf('act.cancel')}</Button>
      <Button type="submit" variant="primary" busy={create.busy} disabled={!request}>
        {textOf('new.create')}
      </Button>
    </>
  );
  return (
    <Dialog
      title={textOf('new.title')}
      subtitle={textOf('new.sub')}
      actions={actions}
      onClose={onClose}
      onSubmit={create.run}
    >
      <Field label={textOf('new.name')} hint={draft.name.trim() === '' && textOf('err.reason.badName')}>
        <TextField
          dir="auto"
          maxLength={LONGEST_INSTANCE_NAME}
          aria-invalid={draft.name.trim() === ''}
          value={draft.name}
          onChange={draft.setName}
        />
      </Field>
      <div className="field">
        <span className="field-label">{textOf('new.loader')}</span>
        <Chips
          label={textOf('new.loader')}
          options={LOADERS.map((value) => ({ value, label: loaderName(value) }))}
          value={loader}
          onChange={draft.setLoader}
        />
      </div>
      <div className="columns">
        <GameVersionField draft={draft} />
        {loader !== 'vanilla' && <LoaderVersionField draft={draft} />}
      </div>
      {versions.data?.offline && <Note>{textOf('new.offlineVersions')}</Note>}
      {builds.data?.length === 0 && (
        <Note tone="warn">{textOf('new.noLoaderBuilds', { loader: loaderName(loader), mc })}</Note>
      )}
      {versions.error && <ErrorPanel compact error={versions.error} onRetry={versions.refetch} />}
      {builds.error && <ErrorPanel compact error={builds.error} onRetry={builds.refetch} />}
      {create.error && <ErrorPanel error={create.error} onRetry={create.run} />}
    </Dialog>
  );
}
