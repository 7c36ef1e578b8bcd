import { useQuery } from '@tanstack/react-query';
import { api } from '../../api/bridge';
import type { InstanceServers, PingStatus } from '../../api/generated';
import { SECOND_MS } from '../../stores/queryClient';

export const LONGEST_ADDRESS = 255;
const MOST_PER_CALL = 256;

/** The game stores any text as an address, and one that the back end refuses would fail the whole call. */
export function isPingable(address: string): boolean {
  return /^[^\p{White_Space}\p{Cc}/\\]+$/u.test(address) && new TextEncoder().encode(address).length <= LONGEST_ADDRESS;
}

async function pingAll(addresses: string[]): Promise<Map<string, PingStatus>> {
  const answers: PingStatus[] = [];
  while (answers.length < addresses.length) {
    const next = addresses.slice(answers.length, answers.length + MOST_PER_CALL);
    answers.push(...(await api.pingServers({ list: next.map((address) => [address, 'java']) })));
  }
  return new Map(answers.map((answer) => [answer.address, answer]));
}

/** The state of every saved server, by address. */
export function usePings(groups: InstanceServers[] = []) {
  const addresses = [...new Set(groups.flatMap(({ servers }) => servers.map(({ ip }) => ip)))].filter(isPingable);
  const { data, isFetching, refetch } = useQuery({
    queryKey: ['ping', addresses],
    queryFn: () => pingAll(addresses),
    enabled: addresses.length > 0,
    staleTime: 30 * SECOND_MS,
  });
  return { byAddress: data, canRefresh: addresses.length > 0, refreshing: isFetching, refresh: () => void refetch() };
}
