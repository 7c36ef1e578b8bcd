import type { ComponentProps } from 'react';
import { textOf } from '../../i18n';
import { TextField } from '../../ui';

const LONGEST_NICK = 16;

export function isValidNick(nick: string): boolean {
  return /^[A-Za-z0-9_]{3,16}$/.test(nick);
}

/** A field for a player name: it takes no white space. */
export function NickField({ onChange, ...rest }: ComponentProps<typeof TextField>) {
  return (
    <TextField
      dir="ltr"
      maxLength={LONGEST_NICK}
      aria-label={textOf('first.nickPlaceholder')}
      placeholder={textOf('first.nickPlaceholder')}
      onChange={(typed) => onChange?.(typed.replace(/\s/g, ''))}
      {...rest}
    />
  );
}
