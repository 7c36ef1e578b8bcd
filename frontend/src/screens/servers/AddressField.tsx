import { textOf } from '../../i18n';
import { TextField } from '../../ui';
import { LONGEST_ADDRESS } from './usePings';

export function AddressField({ value, onChange }: { value: string; onChange: (address: string) => void }) {
  return (
    <TextField
      className="grow"
      dir="ltr"
      aria-label={textOf('servers.address')}
      placeholder="play.example.com"
      maxLength={LONGEST_ADDRESS}
      value={value}
      onChange={(typed) => onChange(typed.trim())}
    />
  );
}
