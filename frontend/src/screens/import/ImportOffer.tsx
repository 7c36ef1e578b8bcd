import { useQuery } from '@tanstack/react-query';
import { FolderInput } from 'lucide-react';
import { textOf } from '../../i18n';
import { Button } from '../../ui';
import { detectedSourcesQuery } from './detected';

/** Shown to a new player who has played with the vanilla launcher or TLauncher. */
export function ImportOffer({ disabled, onAccept }: { disabled: boolean; onAccept: () => void }) {
  const sources = useQuery({ ...detectedSourcesQuery, staleTime: Infinity, retry: false }).data;
  if (!sources?.some(({ kind }) => kind === 'minecraft')) return null;
  return (
    <div className="cluster">
      <span className="hint grow">{textOf('first.importAsk')}</span>
      <Button size="small" icon={FolderInput} disabled={disabled} onClick={() => onAccept()}>
        {textOf('first.importBtn')}
      </Button>
    </div>
  );
}
