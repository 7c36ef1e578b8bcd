import { useEffect, useState } from 'react';
import { api } from '../../api/bridge';
import { ignoreFailure } from '../../api/errors';
import type { ImportScan } from '../../api/generated';
import { ChoiceStep } from './ChoiceStep';
import './import.css';
import { SourceStep } from './SourceStep';

/** First a source is picked, then what to take from it. */
export function ImportDialog({ onClose }: { onClose: () => void }) {
  const [scan, setScan] = useState<ImportScan>();
  const [used] = useState(() => new Set<string>());
  // A token may stand for an unpacked archive, which the back end then deletes.
  useEffect(() => () => ignoreFailure(api.importForget({ tokens: [...used] })), [used]);

  async function scanSource(token: string): Promise<void> {
    used.add(token);
    setScan(await api.importScan({ token }));
  }

  return scan ? (
    <ChoiceStep scan={scan} onBack={() => setScan(undefined)} onClose={onClose} />
  ) : (
    <SourceStep onScan={scanSource} onClose={onClose} />
  );
}
