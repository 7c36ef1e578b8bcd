import type { UseQueryResult } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { toErrorInfo } from '../api/errors';
import { RetryButton } from './ErrorPanel';
import { Loaded, Note } from './status';

export type ServiceRead<Data> = Pick<UseQueryResult<Data>, 'data' | 'error' | 'refetch'>;

interface ServiceLoadedProps<Data> {
  query: ServiceRead<Data>;
  /** The reason of the failure that means the service cannot be reached. */
  unreachable: string;
  /** What the player reads then. */
  text: string;
  children: (data: Data) => ReactNode;
}

/**
 * A read from one of the maker's services: when the service cannot be reached it says so in one calm line with
 * Retry, and the rest of the screen stays usable. Any other failure shows as itself.
 */
export function ServiceLoaded<Data>({ query, unreachable, text, children }: ServiceLoadedProps<Data>) {
  if (query.data === undefined && query.error && toErrorInfo(query.error).context.reason === unreachable) {
    return (
      <Note tone="warn" actions={<RetryButton onRetry={() => void query.refetch()} />}>
        {text}
      </Note>
    );
  }
  return <Loaded query={query}>{children}</Loaded>;
}
