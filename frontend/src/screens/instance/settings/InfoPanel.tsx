import type { InstanceView } from '../../../api/generated';
import { textOf } from '../../../i18n';
import { loaderWithVersion } from '../../../stores/instances';
import { useAppInfo } from '../../../stores/settings';
import { Panel, SettingRow } from '../../../ui';

export function InfoPanel({ instance }: { instance: InstanceView }) {
  const dataDir = useAppInfo()?.dataDir;
  const vanilla = instance.loader.loader === 'vanilla';
  const facts = [
    ['iset.loaderVer', vanilla ? '—' : loaderWithVersion(instance)],
    ['iset.profile', vanilla ? instance.mc : (instance.loaderProfileId ?? textOf('iset.notInstalled'))],
    ['iset.folder', dataDir && `${dataDir}/instances/${instance.id}`],
  ] as const;

  return (
    <Panel title={textOf('iset.info')}>
      {facts.map(([label, value]) => (
        <SettingRow key={label} label={textOf(label)}>
          <bdi className="hint path">{value}</bdi>
        </SettingRow>
      ))}
    </Panel>
  );
}
