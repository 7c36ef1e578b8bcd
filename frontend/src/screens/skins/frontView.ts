// The flat front view of a skin or cape, drawn from its texture a pixel at a time.

const SCALE = 4;

/** Source x, y, width, height and target x, y, in texture pixels. */
type Part = [number, number, number, number, number, number, mirrored?: boolean];

export function frontViewParts(kind: 'skin' | 'cape', slim: boolean, legacy: boolean): Part[] {
  if (kind === 'cape') return [[1, 1, 10, 16, 0, 0]];
  const arm = slim ? 3 : 4;
  const parts: Part[] = [
    [8, 8, 8, 8, 4, 0],
    [20, 20, 8, 12, 4, 8],
    [44, 20, arm, 12, 4 - arm, 8],
    legacy ? [44, 20, arm, 12, 12, 8, true] : [36, 52, arm, 12, 12, 8],
    [4, 20, 4, 12, 4, 20],
    legacy ? [4, 20, 4, 12, 8, 20, true] : [20, 52, 4, 12, 8, 20],
    [40, 8, 8, 8, 4, 0],
  ];
  if (!legacy) {
    parts.push(
      [20, 36, 8, 12, 4, 8],
      [44, 36, arm, 12, 4 - arm, 8],
      [52, 52, arm, 12, 12, 8],
      [4, 36, 4, 12, 4, 20],
      [4, 52, 4, 12, 8, 20],
    );
  }
  return parts;
}

function loadImage(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error('texture'));
    image.src = src;
  });
}

/** A PNG data URL: 64 × 128 for a skin, 40 × 64 for a cape. */
export async function skinFrontView(texture: string, kind: 'skin' | 'cape', slim: boolean): Promise<string> {
  const image = await loadImage(texture);
  const canvas = document.createElement('canvas');
  [canvas.width, canvas.height] = kind === 'cape' ? [40, 64] : [64, 128];
  const context = canvas.getContext('2d');
  if (!context) throw new Error('canvas');
  context.imageSmoothingEnabled = false;
  for (const [x, y, width, height, toX, toY, mirrored] of frontViewParts(kind, slim, image.height === 32)) {
    context.save();
    if (mirrored) {
      context.translate((toX * 2 + width) * SCALE, 0);
      context.scale(-1, 1);
    }
    context.drawImage(image, x, y, width, height, toX * SCALE, toY * SCALE, width * SCALE, height * SCALE);
    context.restore();
  }
  return canvas.toDataURL('image/png');
}
