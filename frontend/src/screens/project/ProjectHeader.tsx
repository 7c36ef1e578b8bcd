import type { UseQueryResult } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { BackButton, Loading, PageHeader, Thumb } from '../../ui';
import { CatalogLoaded } from '../catalog/CatalogLoaded';
import { SourceBadge } from '../discover/SourceBadge';

interface ProjectHeaderProps {
  title: string;
  source: string;
  iconUrl: string | null;
  summary: string;
  facts: string;
  onBack: () => void;
  children?: ReactNode;
}

export function ProjectHeader({ title, source, iconUrl, summary, facts, onBack, children }: ProjectHeaderProps) {
  return (
    <PageHeader
      onBack={onBack}
      picture={<Thumb src={iconUrl} name={title} size={64} />}
      title={
        <span className="project-title">
          <span className="truncate">{title}</span>
          <SourceBadge source={source} />
        </span>
      }
      subtitle={
        <span className="stack tight">
          <span className="project-summary">
            <bdi>{summary}</bdi>
          </span>
          <span className="hint">{facts}</span>
        </span>
      }
    >
      {children}
    </PageHeader>
  );
}

/** The read of a project page: while it fails, the back button and the error stay. */
export function ProjectRead<Data>({
  query,
  onBack,
  children,
}: {
  query: UseQueryResult<Data>;
  onBack: () => void;
  children: (data: Data) => ReactNode;
}) {
  if (query.error) {
    return (
      <>
        <BackButton onClick={onBack} />
        {/* The failure alone, even over data from before: the page is not shown behind it. */}
        <CatalogLoaded query={{ data: undefined, error: query.error, refetch: query.refetch }}>
          {children}
        </CatalogLoaded>
      </>
    );
  }
  return query.data === undefined ? <Loading /> : children(query.data);
}
