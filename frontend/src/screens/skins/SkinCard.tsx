import { useQuery } from '@tanstack/react-query';
import { textOf } from '../../i18n';
import { skinTextureQuery } from '../../stores/skins';
import { Tag } from '../../ui';
import { skinFrontView } from './frontView';

export interface CardItem {
  kind: 'skin' | 'cape';
  id: string;
  label: string;
  hash: string;
  slim: boolean;
}

function useFrontView({ kind, hash, slim }: CardItem) {
  const texture = useQuery(skinTextureQuery(hash)).data;
  return useQuery({
    queryKey: ['skinfront', hash, kind, slim],
    queryFn: () => skinFrontView(texture ?? '', kind, slim),
    enabled: texture !== undefined,
    staleTime: Infinity,
    retry: false,
  }).data;
}

interface SkinCardProps {
  item: CardItem;
  selected: boolean;
  worn: boolean;
  onSelect: () => void;
}

export function SkinCard({ item, selected, worn, onSelect }: SkinCardProps) {
  const view = useFrontView(item);
  return (
    <button type="button" className="skin-card" aria-pressed={selected} onClick={onSelect}>
      <span className="skin-card-picture" data-kind={item.kind}>
        {view && <img src={view} alt="" />}
      </span>
      <span className="skin-card-label truncate">{item.label}</span>
      <span className="hint truncate">
        {item.kind === 'skin' ? textOf(item.slim ? 'skins.slim' : 'skins.classic') : textOf('skins.cape')}
      </span>
      {worn && <Tag tone="ok">{textOf('skins.wearing')}</Tag>}
    </button>
  );
}
