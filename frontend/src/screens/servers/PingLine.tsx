import type { PingStatus } from '../../api/generated';
import { textOf } from '../../i18n';
import { joinFacts } from '../../i18n/format';
import './servers.css';

const SLOW_ABOVE_MS = 150;

function pingText(ping: PingStatus | undefined, failure: string): [tone: 'ok' | 'warn' | 'bad', text: string] {
  if (!ping) return ['warn', textOf('servers.pinging')];
  if (!ping.ok) return ['bad', failure];
  const { online, max, latencyMs, version, motd } = ping;
  const players = textOf('servers.online', { n: online ?? 0, max: max ?? 0 });
  const latency = latencyMs !== null && textOf('servers.ms', { n: latencyMs });
  return [(latencyMs ?? 0) > SLOW_ABOVE_MS ? 'warn' : 'ok', joinFacts(players, latency, version, motd)];
}

/** A server's state behind a coloured dot; without `ping` the answer is still on its way. */
export function PingLine({ ping, failure }: { ping: PingStatus | undefined; failure?: string | null }) {
  const [tone, text] = pingText(ping, failure ?? textOf('servers.offline'));
  return (
    <span className="ping" data-tone={tone} title={text}>
      {text}
    </span>
  );
}
