import type { ReactNode } from 'react';
import { textOf } from '../../i18n';
import { ServiceLoaded, type ServiceRead } from '../../ui/ServiceLoaded';

/** A read of the catalog: when the catalog cannot be reached it says so in one line, and the rest stays usable. */
export function CatalogLoaded<Data>({
  query,
  children,
}: {
  query: ServiceRead<Data>;
  children: (data: Data) => ReactNode;
}) {
  return (
    <ServiceLoaded query={query} unreachable="hubUnreachable" text={textOf('hub.unreachable')}>
      {children}
    </ServiceLoaded>
  );
}
