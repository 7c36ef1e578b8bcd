import { useQuery } from '@tanstack/react-query';
import { Check, ImageOff } from 'lucide-react';
import { useState } from 'react';
import type { HubCard } from '../../api/generated';
import { textOf } from '../../i18n';
import { invalidate } from '../../stores/queryClient';
import { changeSettings, useSettings } from '../../stores/settings';
import { toastFailure } from '../../stores/toasts';
import { wallpaperListQuery } from '../../stores/wallpapers';
import { Button, Dialog, EmptyState } from '../../ui';
import { CatalogLoaded } from '../catalog/CatalogLoaded';

/** Saves the choice and shows the new wallpaper. */
export function chooseWallpaper(patch: Parameters<typeof changeSettings>[0]): void {
  toastFailure(changeSettings(patch).then(() => invalidate(['bg'])));
}

function Wallpapers({ cards, first, onChosen }: { cards: HubCard[]; first: boolean; onChosen: () => void }) {
  const { bgId } = useSettings();
  if (cards.length === 0) return <EmptyState icon={ImageOff} title={textOf(first ? 'bg.noneYet' : 'bg.none')} />;
  return (
    <div className="wallpapers">
      {cards.map(({ id, title, thumb }) => (
        <button
          key={id}
          type="button"
          className="wallpaper"
          aria-pressed={id === bgId}
          onClick={() => {
            chooseWallpaper({ bgMode: 'pick', bgId: id });
            onChosen();
          }}
        >
          {thumb ? <img src={thumb} alt="" loading="lazy" /> : <span className="wallpaper-blank" />}
          <span className="wallpaper-title truncate">
            {id === bgId && <Check size={14} aria-hidden />}
            {title}
          </span>
        </button>
      ))}
    </div>
  );
}

/** The catalog's wallpapers a page at a time. */
export function WallpaperPicker({ onClose }: { onClose: () => void }) {
  const [page, setPage] = useState(1);
  const list = useQuery(wallpaperListQuery(page));
  const empty = list.data?.length === 0;
  return (
    <Dialog
      title={textOf('bg.pickTitle')}
      subtitle={textOf('bg.pickSub')}
      size="large"
      onClose={onClose}
      actions={
        <>
          <Button disabled={page <= 1} onClick={() => setPage(page - 1)}>
            {textOf('lk.prev')}
          </Button>
          <Button disabled={empty || !list.data} onClick={() => setPage(page + 1)}>
            {textOf('lk.next')}
          </Button>
        </>
      }
    >
      <CatalogLoaded query={list}>
        {(cards) => <Wallpapers cards={cards} first={page === 1} onChosen={onClose} />}
      </CatalogLoaded>
    </Dialog>
  );
}
