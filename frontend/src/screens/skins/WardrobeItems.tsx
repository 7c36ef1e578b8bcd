import { Upload } from 'lucide-react';
import { textOf } from '../../i18n';
import { Button } from '../../ui';
import { type CardItem, SkinCard } from './SkinCard';

interface Props {
  kind: CardItem['kind'];
  upload: { busy: boolean; run: () => void };
  cards: CardItem[];
  selectedId: string | undefined;
  isWorn: (item: CardItem) => boolean;
  onSelect: (item: CardItem) => void;
}

/** The upload button and the grid of one kind's items, shared by both wardrobes. */
export function WardrobeItems({ kind, upload, cards, selectedId, isWorn, onSelect }: Props) {
  return (
    <>
      <div className="skins-upload">
        <Button icon={Upload} busy={upload.busy} onClick={upload.run}>
          {textOf(kind === 'skin' ? 'skins.upload' : 'skins.uploadCape')}
        </Button>
        <p className="hint">{textOf(kind === 'skin' ? 'skins.uploadRules' : 'skins.uploadRulesCape')}</p>
      </div>
      {cards.length === 0 ? (
        <p className="skins-empty hint">{textOf(kind === 'skin' ? 'skins.empty' : 'skins.emptyCapes')}</p>
      ) : (
        <div
          className="skins-grid"
          role="group"
          aria-label={textOf(kind === 'skin' ? 'skins.wardrobe' : 'skins.capes')}
        >
          {cards.map((item) => (
            <SkinCard
              key={item.id}
              item={item}
              selected={item.id === selectedId}
              worn={isWorn(item)}
              onSelect={() => onSelect(item)}
            />
          ))}
        </div>
      )}
    </>
  );
}
