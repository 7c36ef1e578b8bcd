import { useQuery } from '@tanstack/react-query';
import { textOf } from '../../i18n';
import { q7TextureQuery, skinTextureQuery } from '../../stores/skins';
import { Tag } from '../../ui';
import { skinFrontView } from './frontView';

export interface CardItem {
  kind: 'skin' | 'cape';
  id: string;
  label: string;
  hash: string;
  slim: boolean;
  /** Where the service keeps it; none for the launcher's own wardrobe. */
  url?: string;
  /** What the card says under its label in place of the arm model. */
  detail?: string;
}

export interface ItemTexture {
  /** A data URL. */
  data?: string;
  /** It could not be read. */
  failed: boolean;
}

/** The texture of an item, from wherever the item lies. */
export function useItemTexture(item: CardItem | undefined): ItemTexture {
  const url = item?.url;
  const own = useQuery({ ...skinTextureQuery(item?.hash ?? ''), enabled: !!item && !url });
  const kept = useQuery({ ...q7TextureQuery(url ?? ''), enabled: !!url });
  const { data, isError } = url ? kept : own;
  return { data, failed: isError };
}

function useFrontView(item: CardItem) {
  const { kind, hash, slim } = item;
  const texture = useItemTexture(item).data;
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
        {item.detail ??
          (item.kind === 'skin' ? textOf(item.slim ? 'skins.slim' : 'skins.classic') : textOf('skins.cape'))}
      </span>
      {worn && <Tag tone="ok">{textOf('skins.wearing')}</Tag>}
    </button>
  );
}
