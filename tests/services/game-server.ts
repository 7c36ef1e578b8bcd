import { once } from 'node:events';
import type { AddressInfo } from 'node:net';
import minecraft from 'minecraft-protocol';

/** A Java Edition server of game version 1.20.1 on loopback, for pings and joins. It closes when `closeWith` says. */
export async function serveGame(
  status: { motd: string; maxPlayers: number },
  closeWith: (close: () => void) => void,
): Promise<number> {
  const server = minecraft.createServer({
    host: '127.0.0.1',
    port: 0,
    version: '1.20.1',
    'online-mode': false,
    ...status,
  });
  closeWith(() => server.close());
  await once(server, 'listening');
  return (server as unknown as { socketServer: { address(): AddressInfo } }).socketServer.address().port;
}
