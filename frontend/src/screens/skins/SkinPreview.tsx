import { useEffect, useRef, useState } from 'react';
import type { SkinViewer } from 'skinview3d';
import { textOf } from '../../i18n';
import { Note } from '../../ui';

const SIZE = 300;

interface Dressing {
  skin?: string;
  slim: boolean;
  cape?: string;
  /** A texture to wear could not be read, so the player shows without it. */
  unreadable?: boolean;
}

function prefersLessMotion(): MediaQueryList {
  return window.matchMedia('(prefers-reduced-motion: reduce)');
}

/** The player turning slowly, in what they would wear. The 3D engine is loaded with the first preview. */
export function SkinPreview({ skin, slim, cape, unreadable = false }: Dressing) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const [viewer, setViewer] = useState<SkinViewer>();
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    let made: SkinViewer | undefined;
    let gone = false;
    const motion = prefersLessMotion();
    const follow = () => made && setMotion(made, !motion.matches);
    let setMotion: (viewer: SkinViewer, on: boolean) => void = () => {};
    import('skinview3d').then(
      ({ SkinViewer, IdleAnimation }) => {
        if (gone || !canvas.current) return;
        // The drawing is kept so that it can be read back, as a screenshot does.
        made = new SkinViewer({ canvas: canvas.current, width: SIZE, height: SIZE, preserveDrawingBuffer: true });
        made.zoom = 0.85;
        made.fov = 40;
        made.controls.enableZoom = false;
        made.autoRotateSpeed = 0.6;
        setMotion = (target, on) => {
          target.autoRotate = on;
          target.animation = on ? new IdleAnimation() : null;
        };
        follow();
        motion.addEventListener('change', follow);
        setViewer(made);
      },
      () => setFailed(true),
    );
    return () => {
      gone = true;
      motion.removeEventListener('change', follow);
      made?.dispose();
    };
  }, []);

  useEffect(() => {
    if (!viewer) return;
    const dress = async () => {
      if (skin) await viewer.loadSkin(skin, { model: slim ? 'slim' : 'default' });
      else viewer.resetSkin();
      if (cape) await viewer.loadCape(cape);
      else viewer.resetCape();
    };
    dress().then(
      () => setFailed(false),
      () => setFailed(true),
    );
  }, [viewer, skin, slim, cape]);

  return (
    <div className="skin-preview">
      <canvas ref={canvas} width={SIZE} height={SIZE} aria-label={textOf('skins.preview')} role="img" />
      {(failed || unreadable) && <Note tone="bad">{textOf('skins.viewerFailed')}</Note>}
    </div>
  );
}
