import { useLayoutEffect, useRef } from 'react';
import { textOf } from '../i18n';
import { RAIL, railEntryOf } from '../screens';
import { go, useRoute } from '../stores/route';

const LABEL_SIZES_PX = [9.5, 9, 8.5, 8];

/** Shrinks a label until it fits on one line; if the smallest size is still too wide, lets it wrap. */
function fit(label: HTMLElement): void {
  label.style.whiteSpace = 'nowrap';
  for (const size of LABEL_SIZES_PX) {
    label.style.fontSize = `${size}px`;
    if (label.scrollWidth <= label.clientWidth) return;
  }
  label.style.whiteSpace = 'normal';
}

export function Rail() {
  const current = railEntryOf(useRoute());
  const rail = useRef<HTMLElement>(null);

  useLayoutEffect(() => {
    const fitLabels = () => rail.current?.querySelectorAll('span').forEach(fit);
    fitLabels();
    void document.fonts.ready.then(fitLabels);
  }, []);

  return (
    <nav ref={rail} className="rail" aria-label={textOf('nav.label')}>
      {RAIL.map(({ s, icon: Icon }) => (
        <button key={s} type="button" aria-current={s === current ? 'page' : undefined} onClick={() => go({ s })}>
          <Icon aria-hidden />
          <span>{textOf(`nav.${s}`)}</span>
        </button>
      ))}
    </nav>
  );
}
