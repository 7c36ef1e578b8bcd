import { png, type PngForm, type Rgba } from '../services/formats';
import { expect, test } from './rig';

/** Red and blue stripes, the blue half see-through. */
const stripes = (form: PngForm) =>
  png(64, 64, (x): Rgba => (x % 2 === 0 ? [220, 30, 30, 255] : [30, 30, 220, 128]), form);

/** How many pixels of the 3D preview are clearly red. */
function redPixels(): number {
  const canvas = document.querySelector<HTMLCanvasElement>('.skin-preview canvas');
  if (!canvas) return 0;
  const copy = document.createElement('canvas');
  [copy.width, copy.height] = [canvas.width, canvas.height];
  const context = copy.getContext('2d');
  if (!context) return 0;
  context.drawImage(canvas, 0, 0);
  const { data } = context.getImageData(0, 0, copy.width, copy.height);
  let red = 0;
  for (let at = 0; at < data.length; at += 4) {
    if ((data[at] ?? 0) > 120 && (data[at + 1] ?? 0) < 80 && (data[at + 2] ?? 0) < 80) red++;
  }
  return red;
}

test('a guest adds skins, sees them turn in 3D and wears one', async ({ stoppedLauncher, desktop }) => {
  const files = [
    await desktop.write('home/Red Stripes.png', stripes('palette')),
    await desktop.write('home/stripes-16.png', stripes('rgba16')),
    await desktop.write(
      'home/huge.png',
      png(128, 128, () => [1, 2, 3, 255]),
    ),
    await desktop.write('home/notes.png', 'not a picture'),
    await desktop.write(
      'home/ghost.png',
      png(64, 32, () => [200, 0, 0, 0]),
    ),
  ];
  const launcher = await stoppedLauncher.start({ env: { Q7_TEST_PICK_FILE: files.join('|') } });
  await launcher.invoke('set_nick', { nick: 'Steve' });
  await launcher.reload();
  await launcher.click({ role: 'button', name: 'Skins' });
  await launcher.sees('What Steve wears in the game');
  await launcher.sees('No skins yet. Add a PNG file to get started.');

  await launcher.click('Add a skin');
  await launcher.sees('Skin added');
  await launcher.sees({ role: 'button', text: 'Red Stripes' });
  // The same pixels in 16 bits are the same skin; the pictures after it are refused, each with its reason.
  await launcher.click('Add a skin');
  await launcher.click('Add a skin');
  await launcher.sees('The picture is 128 × 128 pixels. A skin is 64 × 64 or 64 × 32, a cape 64 × 32 or 22 × 17.');
  await launcher.click('Add a skin');
  await launcher.sees("That isn't a PNG file.");
  await launcher.click('Add a skin');
  await launcher.sees('The picture is completely transparent.');
  const { wardrobe } = await launcher.invoke('skins_list');
  expect(wardrobe.skins).toMatchObject([{ label: 'Red Stripes', model: 'classic', legacy: false }]);
  expect(await launcher.invoke('skin_upload', { kind: 'skin' })).toBe(wardrobe.skins[0]?.id);

  await expect.poll(() => launcher.evaluate(redPixels)).toBeGreaterThan(1000);
  while (await launcher.shows({ role: 'button', name: 'Dismiss' }))
    await launcher.click({ role: 'button', name: 'Dismiss' });
  await launcher.click('Wear this skin');
  await launcher.sees({ role: 'button', text: 'Wearing' });
  expect((await launcher.invoke('skins_list')).wardrobe.wearing).toEqual({ skin: wardrobe.skins[0]?.id, cape: null });
  await launcher.screenshotThemes('skins');
});
