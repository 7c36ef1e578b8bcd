import { useQuery } from '@tanstack/react-query';
import { textOf } from '../../../i18n';
import { Select } from '../../../ui';
import { javaVendorsQuery } from './queries';

interface JavaVendorSelectProps {
  major: number;
  /** Empty for the automatic choice. */
  value: string;
  onChange: (vendor: string) => void;
}

/** The automatic Java, or a vendor's build of `major`; a chosen vendor stays offered when the list lacks it. */
export function JavaVendorSelect({ major, value, onChange }: JavaVendorSelectProps) {
  const vendors = useQuery(javaVendorsQuery(major)).data ?? [];
  const offered = vendors.filter(({ available }) => available);
  return (
    <Select aria-label={textOf('host.javaBuild')} value={value} onChange={onChange}>
      <option value="">{textOf('iset.javaAuto')}</option>
      {offered.map(({ vendor, name }) => (
        <option key={vendor} value={vendor}>
          {textOf('iset.javaVendor', { name: name || vendor })}
        </option>
      ))}
      {value && !offered.some(({ vendor }) => vendor === value) && <option value={value}>{value}</option>}
    </Select>
  );
}
