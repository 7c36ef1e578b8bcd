import { textOf } from '../../../i18n';
import { Select, SettingRow } from '../../../ui';
import type { Draft, DraftProps } from './draft';

type Java = Draft['java'];

const CHOICES: Java[] = [{ kind: 'auto' }, ...[8, 16, 17, 21, 25].map((value) => ({ kind: 'major' as const, value }))];

function optionOf(java: Java): { value: string; label: string } {
  switch (java.kind) {
    case 'auto':
      return { value: 'auto', label: textOf('iset.javaAuto') };
    case 'major':
      return { value: String(java.value), label: textOf('iset.javaMajor', { n: java.value }) };
    case 'vendor':
      return { value: `v:${java.value}`, label: textOf('iset.javaVendor', { name: java.value }) };
    case 'path':
      return { value: 'path', label: java.value };
  }
}

export function JavaSetting({ stored, draft, edit }: DraftProps & { stored: Java }) {
  // The stored choice is always among the options, even when it is none that is offered.
  const choices = new Map([...CHOICES, stored].map((java) => [optionOf(java).value, java]));
  return (
    <SettingRow label={textOf('iset.java')}>
      <Select
        aria-label={textOf('iset.java')}
        value={optionOf(draft.java).value}
        onChange={(value) => edit({ java: choices.get(value) })}
      >
        {[...choices].map(([value, java]) => (
          <option key={value} value={value}>
            {optionOf(java).label}
          </option>
        ))}
      </Select>
    </SettingRow>
  );
}
