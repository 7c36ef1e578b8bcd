import type { InstanceView } from '../../../api/generated';
import { textOf } from '../../../i18n';
import { LONGEST_INSTANCE_NAME } from '../../../stores/instances';
import { Chip, Panel, SettingRow, Switch, TextField } from '../../../ui';
import { PlayAsSetting } from '../../accounts/PlayAsSetting';
import { MemorySlider, useMostMemoryGb, USUAL_MEMORY_GB } from '../../settings/MemorySlider';
import { DEFAULT_WINDOW, type DraftProps, LEAST_WINDOW } from './draft';
import { JavaSetting } from './JavaSetting';

function MemorySetting({ draft: { memoryGb }, edit }: DraftProps) {
  const mostGb = useMostMemoryGb();
  const firstChoice = Math.min(USUAL_MEMORY_GB, Math.floor(mostGb / 2));
  return (
    <SettingRow label={textOf('iset.memory')} hint={memoryGb === null && textOf('iset.memAutoHint')}>
      {memoryGb !== null && <MemorySlider gb={memoryGb} mostGb={mostGb} onChange={(gb) => edit({ memoryGb: gb })} />}
      <Switch
        label={textOf('iset.memAuto')}
        checked={memoryGb === null}
        onChange={(automatic) => edit({ memoryGb: automatic ? null : firstChoice })}
      >
        {textOf('iset.memAuto')}
      </Switch>
    </SettingRow>
  );
}

function WindowSetting({ draft: { window }, edit }: DraftProps) {
  const sideField = (size: typeof DEFAULT_WINDOW, side: 'width' | 'height') => (
    <TextField
      className="window-side"
      type="number"
      min={LEAST_WINDOW[side]}
      aria-label={textOf(`iset.${side}`)}
      value={size[side]}
      onChange={(typed) => edit({ window: { ...size, [side]: typed } })}
    />
  );
  return (
    <SettingRow label={textOf('iset.window')}>
      {window && (
        <span className="cluster hint">
          {sideField(window, 'width')}×{sideField(window, 'height')}
        </span>
      )}
      <Chip on={!window} onClick={() => edit({ window: null })}>
        {textOf('iset.windowDefault')}
      </Chip>
      <Chip on={window !== null} onClick={() => edit({ window: window ?? DEFAULT_WINDOW })}>
        {textOf('iset.windowCustom')}
      </Chip>
    </SettingRow>
  );
}

export function GeneralPanel({ instance, ...editing }: DraftProps & { instance: InstanceView }) {
  const { draft, edit } = editing;
  return (
    <Panel title={textOf('iset.general')}>
      <SettingRow label={textOf('iset.name')}>
        <TextField
          aria-label={textOf('iset.name')}
          dir="auto"
          maxLength={LONGEST_INSTANCE_NAME}
          value={draft.name}
          onChange={(name) => edit({ name })}
        />
      </SettingRow>
      <PlayAsSetting instance={instance.id} />
      <MemorySetting {...editing} />
      <JavaSetting id={instance.id} mc={instance.mc} stored={instance.java} {...editing} />
      <SettingRow label={textOf('iset.jvmArgs')}>
        <TextField
          className="jvm-args mono"
          dir="ltr"
          aria-label={textOf('iset.jvmArgs')}
          placeholder="-XX:+UseG1GC"
          value={draft.jvmArgs}
          onChange={(jvmArgs) => edit({ jvmArgs })}
        />
      </SettingRow>
      <WindowSetting {...editing} />
    </Panel>
  );
}
