import { queryOptions } from '@tanstack/react-query';
import { api } from '../../api/bridge';

/** The folders of other launchers on this machine. */
export const detectedSourcesQuery = queryOptions({ queryKey: ['import-detect'], queryFn: () => api.importDetect() });
