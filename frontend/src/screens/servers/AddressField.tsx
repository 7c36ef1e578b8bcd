import { textOf } from '../../i18n';
import { TextField } from '../../ui';
import { LONGEST_ADDRESS } from './usePings';

interface AddressFieldProps {
  value: string;
  onChange: (address: string) => void;
  className?: string;
}

export function AddressField({ value, onChange, className }: AddressFieldProps) {
  return (
    <TextField
      className={className}
      dir="ltr"
      aria-label={textOf('servers.address')}
      placeholder="play.example.com"
      maxLength={LONGEST_ADDRESS}
      value={value}
      onChange={(typed) => onChange(typed.trim())}
    />
  );
}
