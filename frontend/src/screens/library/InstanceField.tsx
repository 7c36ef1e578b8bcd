import type { InstanceView } from '../../api/generated';
import { joinFacts } from '../../i18n/format';
import { instanceTag } from '../../stores/instances';
import { Field, Select } from '../../ui';

interface InstanceFieldProps {
  label: string;
  instances: InstanceView[];
  value: InstanceView | undefined;
  onChange: (instance: InstanceView | undefined) => void;
}

/** Asks, in a dialog, which instance something goes to. */
export function InstanceField({ label, instances, value, onChange }: InstanceFieldProps) {
  return (
    <Field label={label}>
      <Select value={value?.id} onChange={(chosen) => onChange(instances.find(({ id }) => id === chosen))}>
        {instances.map((instance) => (
          <option key={instance.id} value={instance.id}>
            {joinFacts(instance.name, instanceTag(instance))}
          </option>
        ))}
      </Select>
    </Field>
  );
}
