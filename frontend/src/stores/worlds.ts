import { queryOptions } from '@tanstack/react-query';
import { api } from '../api/bridge';

export function worldsQuery(id: string) {
  return queryOptions({ queryKey: ['worlds', id], queryFn: () => api.listWorlds({ id }) });
}

export const myServersQuery = queryOptions({ queryKey: ['myservers'], queryFn: () => api.myServers() });
