import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { api, type ResultOf } from '../../../api/bridge';
import type { InstanceView } from '../../../api/generated';
import { optionalText, textOf } from '../../../i18n';
import { joinFacts } from '../../../i18n/format';
import { loaderName } from '../../../stores/instances';
import { invalidate } from '../../../stores/queryClient';
import { startJob, useActiveJob, useJobFinished } from '../../../stores/tasks';
import { Button, Chips, Loaded, Note, Panel, SettingRow } from '../../../ui';
import { hardwareLine } from '../../play/hardwareLine';

type PerfInfo = ResultOf<'perf_info'>;
type Level = 'off' | 'low' | 'balanced' | 'quality';

const LEVELS: readonly Level[] = ['off', 'low', 'balanced', 'quality'];

function MachineLine({ info }: { info: PerfInfo }) {
  const gl = useQuery({ queryKey: ['gl'], queryFn: () => api.glInfo(), staleTime: Infinity });
  const version = gl.data && `${gl.data.major}.${gl.data.minor}`;
  const line = (
    <>
      {joinFacts(hardwareLine(info.hardware), version && textOf('perf.gl', { v: version }))}
      {' — '}
      <strong>{optionalText(`perf.tier.${info.tier}`) ?? info.tier}</strong>
    </>
  );
  return <SettingRow label={textOf('perf.this')} hint={line} />;
}

/** What the chosen level does to this instance. */
function LevelEffect({ instance, info, level }: { instance: InstanceView; info: PerfInfo; level: Level }) {
  const preset = level === 'off' ? undefined : info.levels[level];
  const mods = preset?.mods ?? [];
  const vanilla = instance.loader.loader === 'vanilla';
  return (
    <div className="stack tight">
      <p>{textOf(`perf.desc.${level}`, { rd: preset?.options.renderDistance ?? '' })}</p>
      {mods.length > 0 && <p className="hint">{textOf('perf.willInstall', { mods: mods.join(', ') })}</p>}
      {preset && !info.modsSupported && (
        <Note tone="neutral">
          {vanilla
            ? textOf('perf.vanillaOnly')
            : textOf('perf.optionsOnly', { loader: loaderName(instance.loader.loader), mc: instance.mc })}
        </Note>
      )}
      <p className="hint">{textOf('perf.note')}</p>
    </div>
  );
}

function LevelChooser({ instance, info }: { instance: InstanceView; info: PerfInfo }) {
  const stored: Level = (info.level as Level | null) ?? 'off';
  const [chosen, setChosen] = useState<Level>();
  const level = chosen ?? stored;
  const job = useActiveJob(instance.id);
  const applying = job?.kind === 'perf';

  function apply() {
    const command = () => api.setPerfLevel({ id: instance.id, level: level === 'off' ? null : level });
    startJob(command);
  }

  const options = LEVELS.map((value) => ({
    value,
    label: value === stored ? `${textOf(`perf.${value}`)} · ${textOf('perf.current')}` : textOf(`perf.${value}`),
  }));
  return (
    <>
      <SettingRow label={textOf('perf.level')}>
        <Chips label={textOf('perf.level')} options={options} value={level} onChange={setChosen} />
        <Button variant="primary" busy={applying} disabled={level === stored || job !== undefined} onClick={apply}>
          {textOf(applying ? 'perf.applying' : 'perf.apply')}
        </Button>
      </SettingRow>
      <LevelEffect instance={instance} info={info} level={level} />
    </>
  );
}

export function PerfPanel({ instance }: { instance: InstanceView }) {
  const { id } = instance;
  const info = useQuery({ queryKey: ['perf', id], queryFn: () => api.perfInfo({ id }) });
  useJobFinished((job) => {
    if (job.kind === 'perf' && job.instanceId === id) void invalidate(['perf', id], ['content', id]);
  });

  return (
    <Panel title={textOf('perf.title')}>
      <Loaded query={info}>
        {(data) => (
          <>
            <MachineLine info={data} />
            <LevelChooser instance={instance} info={data} />
          </>
        )}
      </Loaded>
    </Panel>
  );
}
