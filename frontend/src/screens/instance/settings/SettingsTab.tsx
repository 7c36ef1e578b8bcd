import { Check } from 'lucide-react';
import { useState } from 'react';
import { api } from '../../../api/bridge';
import type { InstanceView } from '../../../api/generated';
import { textOf } from '../../../i18n';
import { invalidate } from '../../../stores/queryClient';
import { Button, ErrorPanel, Form, Panel, SettingRow, Switch, useAction, useFlash } from '../../../ui';
import { type Draft, draftOf, patchOf } from './draft';
import { GeneralPanel } from './GeneralPanel';
import { InfoPanel } from './InfoPanel';
import { PerfPanel } from './PerfPanel';
import './SettingsTab.css';
import { SharedFoldersPanel } from './SharedFoldersPanel';

export function SettingsTab({ instance }: { instance: InstanceView }) {
  const { id } = instance;
  const [edits, setEdits] = useState<Partial<Draft>>();
  const [saved, flashSaved] = useFlash();
  const draft = { ...draftOf(instance), ...edits };

  const save = useAction(async () => {
    await api.updateInstance({ id, patch: patchOf(edits ?? {}) });
    void invalidate(['instances'], ['updates', id]);
    await invalidate(['instance', id]);
    setEdits((latest) => (latest === edits ? undefined : latest));
    flashSaved();
  });

  function edit(change: Partial<Draft>) {
    setEdits({ ...edits, ...change });
    save.clearError();
  }

  return (
    <Form className="instance-settings stack" onSubmit={save.run}>
      <GeneralPanel instance={instance} draft={draft} edit={edit} />
      <PerfPanel instance={instance} />
      <SharedFoldersPanel id={id} />
      <Panel title={textOf('iset.updates')}>
        <SettingRow label={textOf('iset.prerelease')} hint={textOf('iset.prereleaseHint')}>
          <Switch
            label={textOf('iset.prerelease')}
            checked={draft.prereleaseUpdates}
            onChange={(prereleaseUpdates) => edit({ prereleaseUpdates })}
          />
        </SettingRow>
      </Panel>
      <InfoPanel instance={instance} />
      {(edits || saved) && (
        <div className="save-bar stack tight">
          {save.error && <ErrorPanel error={save.error} onRetry={save.run} />}
          <div className="cluster">
            <span className="grow hint">{edits && textOf('iset.unsaved')}</span>
            <Button type="submit" variant="primary" icon={edits ? undefined : Check} busy={save.busy}>
              {textOf(edits ? 'act.save' : 'act.saved')}
            </Button>
          </div>
        </div>
      )}
    </Form>
  );
}
