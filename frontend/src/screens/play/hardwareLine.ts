import type { HardwareInfo } from '../../api/generated';
import { textOf } from '../../i18n';

/** The card with the most video memory, and its size when the driver tells it. */
function graphicsOf({ gpus }: HardwareInfo): string {
  const card = gpus.reduce<HardwareInfo['gpus'][number] | undefined>(
    (best, gpu) => (!best || gpu.vramMb > best.vramMb ? gpu : best),
    undefined,
  );
  if (!card) return textOf('perf.gpuUnknown');
  return card.vramMb > 0 ? `${card.name} ${Math.round(card.vramMb / 1024)} GB` : card.name;
}

/** Memory, cores, graphics and disk, in a few words. */
export function hardwareLine(hardware: HardwareInfo): string {
  return textOf('perf.hw', {
    ram: Math.round(hardware.ramTotalMb / 1024),
    cores: hardware.cores,
    gpu: graphicsOf(hardware),
    disk: textOf(`perf.disk.${hardware.disk}`),
  });
}
