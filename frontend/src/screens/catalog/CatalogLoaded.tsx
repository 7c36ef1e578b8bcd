import type { UseQueryResult } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { toErrorInfo } from '../../api/errors';
import { textOf } from '../../i18n';
import { Loaded, Note } from '../../ui';
import { RetryButton } from '../../ui/ErrorPanel';

type Read<Data> = Pick<UseQueryResult<Data>, 'data' | 'error' | 'refetch'>;

/** A read of the catalog: when the catalog cannot be reached it says so in one line, and the rest stays usable. */
export function CatalogLoaded<Data>({ query, children }: { query: Read<Data>; children: (data: Data) => ReactNode }) {
  if (query.data === undefined && query.error && toErrorInfo(query.error).context.reason === 'hubUnreachable') {
    return (
      <Note tone="warn" actions={<RetryButton onRetry={() => void query.refetch()} />}>
        {textOf('hub.unreachable')}
      </Note>
    );
  }
  return <Loaded query={query}>{children}</Loaded>;
}
