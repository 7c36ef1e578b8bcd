import { useQuery } from '@tanstack/react-query';
import { api } from '../../../api/bridge';
import { textOf } from '../../../i18n';
import { Select, SettingRow } from '../../../ui';
import { javaVendorsQuery } from '../../servers/hosted/queries';
import type { Draft, DraftProps } from './draft';

type Java = Draft['java'];

const MAJORS: Java[] = [8, 16, 17, 21, 25].map((value) => ({ kind: 'major' as const, value }));
/** The Java whose vendors are listed when the game's own cannot be told. */
const USUAL_MAJOR = 21;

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

/** The vendors' builds of the Java that the instance's game needs, under their own names. */
function useVendorChoices(id: string, mc: string): Map<string, { java: Java; label: string }> {
  const check = useQuery({
    queryKey: ['playCheck', id, mc],
    queryFn: () => api.playCheck({ id }),
    retry: false,
  });
  const major = check.data?.compat?.javaMajor ?? (check.isPending ? undefined : USUAL_MAJOR);
  const vendors = useQuery({ ...javaVendorsQuery(major ?? USUAL_MAJOR), enabled: major !== undefined }).data ?? [];
  return new Map(
    vendors
      .filter(({ available }) => available)
      .map(({ vendor, name }) => [
        `v:${vendor}`,
        { java: { kind: 'vendor', value: vendor }, label: textOf('iset.javaVendor', { name: name || vendor }) },
      ]),
  );
}

export function JavaSetting({ id, mc, stored, draft, edit }: DraftProps & { id: string; mc: string; stored: Java }) {
  const vendors = useVendorChoices(id, mc);
  // The stored choice is always among the options, even when it is none that is offered.
  const plain = new Map(
    [{ kind: 'auto' as const }, ...MAJORS, stored]
      .filter((java) => !vendors.has(optionOf(java).value))
      .map((java) => [optionOf(java).value, { java, label: optionOf(java).label }]),
  );
  const choose = (value: string) => edit({ java: (plain.get(value) ?? vendors.get(value))?.java });
  return (
    <SettingRow label={textOf('iset.java')}>
      <Select aria-label={textOf('iset.java')} value={optionOf(draft.java).value} onChange={choose}>
        {[...plain].map(([value, { label }]) => (
          <option key={value} value={value}>
            {label}
          </option>
        ))}
        {vendors.size > 0 && (
          <optgroup label={textOf('iset.javaVendors')}>
            {[...vendors].map(([value, { label }]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </optgroup>
        )}
      </Select>
    </SettingRow>
  );
}
