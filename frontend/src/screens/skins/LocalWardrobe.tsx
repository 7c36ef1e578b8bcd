import { useState } from 'react';
import { api } from '../../api/bridge';
import type { SkinsView } from '../../api/generated';
import { toErrorInfo } from '../../api/errors';
import { textOf } from '../../i18n';
import { invalidate } from '../../stores/queryClient';
import { skinsQuery } from '../../stores/skins';
import { pushToast } from '../../stores/toasts';
import { Chips, useAction } from '../../ui';
import { type CardItem, useItemTexture } from './SkinCard';
import { SelectedItem } from './SelectedItem';
import { SkinPreview } from './SkinPreview';
import { skinErrorText } from './skinErrors';
import { WardrobeItems } from './WardrobeItems';

type Kind = CardItem['kind'];

function cardsOf({ wardrobe }: SkinsView, kind: Kind): CardItem[] {
  if (kind === 'cape') return wardrobe.capes.map((cape) => ({ kind, ...cape, slim: false }));
  return wardrobe.skins.map(({ id, label, hash, model }) => ({ kind, id, label, hash, slim: model === 'slim' }));
}

function useUpload(kind: Kind, onAdded: (id: string) => void) {
  return useAction(
    async () => {
      const id = await api.skinUpload({ kind, model: 'classic' });
      if (id === null) return;
      await invalidate(skinsQuery.queryKey);
      onAdded(id);
      pushToast({ kind: 'ok', title: textOf(kind === 'skin' ? 'skins.added' : 'skins.capeAdded') });
    },
    (error) => pushToast({ kind: 'bad', title: textOf('skins.uploadFailed'), body: skinErrorText(toErrorInfo(error)) }),
  );
}

export function LocalWardrobe({ list }: { list: SkinsView }) {
  const { wardrobe } = list;
  const [kind, setKind] = useState<Kind>('skin');
  const [chosen, setChosen] = useState<Record<Kind, string | undefined>>({ skin: undefined, cape: undefined });
  const upload = useUpload(kind, (id) => setChosen((earlier) => ({ ...earlier, [kind]: id })));

  const cards = cardsOf(list, kind);
  const pick = (of: Kind) => {
    const items = cardsOf(list, of);
    const worn = of === 'skin' ? wardrobe.wearing.skin : wardrobe.wearing.cape;
    return items.find(({ id }) => id === chosen[of]) ?? items.find(({ id }) => id === worn);
  };
  const selected = cards.find(({ id }) => id === chosen[kind]) ?? pick(kind) ?? cards[0];
  const shownSkin = (kind === 'skin' ? selected : undefined) ?? pick('skin');
  const shownCape = (kind === 'cape' ? selected : undefined) ?? pick('cape');
  const skinTexture = useItemTexture(shownSkin);
  const capeTexture = useItemTexture(shownCape);
  const wearing = wardrobe.wearing.skin !== null || wardrobe.wearing.cape !== null;
  const wornId = kind === 'skin' ? wardrobe.wearing.skin : wardrobe.wearing.cape;

  return (
    <div className="skins-layout">
      <section className="skins-lists" aria-label={textOf('skins.wardrobe')}>
        <Chips
          label={textOf('skins.wardrobe')}
          value={kind}
          onChange={setKind}
          options={[
            { value: 'skin', label: textOf('skins.wardrobe'), count: wardrobe.skins.length },
            { value: 'cape', label: textOf('skins.capes'), count: wardrobe.capes.length },
          ]}
        />
        <WardrobeItems
          kind={kind}
          upload={upload}
          cards={cards}
          selectedId={selected?.id}
          isWorn={(item) => item.id === wornId}
          onSelect={(item) => setChosen((earlier) => ({ ...earlier, [kind]: item.id }))}
        />
        <p className="hint">{textOf('skins.soonLine2')}</p>
      </section>
      <aside className="skins-side">
        {selected && <SelectedItem key={selected.id} item={selected} worn={selected.id === wornId} />}
        <SkinPreview
          skin={skinTexture.data}
          slim={shownSkin?.slim ?? false}
          cape={capeTexture.data}
          unreadable={skinTexture.failed || capeTexture.failed}
        />
        <p className="hint">{textOf(wearing ? 'skins.howWorn' : 'skins.howDefault')}</p>
        {wearing && !list.agentPresent && (
          <p className="hint">{textOf('skins.agentNote', { name: list.agent.name, license: list.agent.license })}</p>
        )}
      </aside>
    </div>
  );
}
