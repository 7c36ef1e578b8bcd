import { Caption } from '../../ui';
import './accounts.css';

const HUES = 360;

function hueOf(name: string): number {
  return [...name].reduce((hue, letter) => (hue * 31 + letter.charCodeAt(0)) % HUES, 0);
}

/** An account's coloured head, its name and a line about it. */
export function AccountSummary({ name, detail, signedOut }: { name: string; detail: string; signedOut?: boolean }) {
  return (
    <>
      <svg className="account-head" viewBox="0 0 8 8" style={{ background: `hsl(${hueOf(name)} 45% 45%)` }} aria-hidden>
        <path className="account-head-light" d="M1 4h2v1H1zM5 4h2v1H5z" />
        <path className="account-head-dark" d="M0 0h8v3H7V2H1v1H0zM2 4h1v1H2zM5 4h1v1H5zM3 6h2v1H3z" />
      </svg>
      <Caption title={name} detail={signedOut ? <span className="text-bad">{detail}</span> : detail} />
    </>
  );
}
