import { useQuery } from '@tanstack/react-query';
import { useEffect, useEffectEvent } from 'react';
import type { InstanceView } from '../../api/generated';
import { textOf } from '../../i18n';
import { instanceQuery, selectInstance } from '../../stores/instances';
import { go, type InstanceTab } from '../../stores/route';
import { useSettings } from '../../stores/settings';
import { BackButton, ErrorPanel, Loading, Page, Tabs } from '../../ui';
import { BisectPanel } from './bisect/BisectPanel';
import { ShareReportPanel } from '../share/ShareReportPanel';
import { InstanceHeader } from './InstanceHeader';
import { INSTANCE_TABS } from './tabs';

const backToLibrary = () => go({ s: 'library' });

function Instance({ instance, tab }: { instance: InstanceView; tab?: InstanceTab }) {
  const { id, name } = instance;
  const current = INSTANCE_TABS.find((each) => each.id === tab) ?? INSTANCE_TABS[0];
  const { selectedInstance } = useSettings();

  // On opening only: afterwards the play bar may pick another instance, and deleting this one clears the choice.
  const select = useEffectEvent(() => selectedInstance !== id && selectInstance(id));
  useEffect(() => void select(), []);

  return (
    <Page>
      <InstanceHeader instance={instance} onLeave={backToLibrary} />
      <ShareReportPanel instance={instance} />
      <BisectPanel instance={instance} />
      <Tabs
        label={name}
        tabs={INSTANCE_TABS.map((each) => ({ id: each.id, label: textOf(`inst.tab.${each.id}`) }))}
        current={current.id}
        onChange={(next) => go({ s: 'instance', id, tab: next })}
      >
        <current.View instance={instance} />
      </Tabs>
    </Page>
  );
}

export function InstanceScreen({ id, tab }: { id: string; tab?: InstanceTab }) {
  const { data, error, refetch } = useQuery(instanceQuery(id));
  if (error) {
    return (
      <Page>
        <BackButton onClick={backToLibrary} />
        <ErrorPanel error={error} onRetry={refetch} />
      </Page>
    );
  }
  return data ? <Instance instance={data} tab={tab} /> : <Loading />;
}
