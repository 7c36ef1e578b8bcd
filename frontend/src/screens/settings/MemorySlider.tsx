import { textOf } from '../../i18n';
import { formatNumber, MB_PER_GB } from '../../i18n/format';
import { useAppInfo } from '../../stores/settings';
import { Slider } from '../../ui';
import './MemorySlider.css';

const ASSUMED_RAM_MB = 8192;
const LEAST_RANGE_GB = 2;

/** Where the slider starts for someone who has not chosen yet. */
export const USUAL_MEMORY_GB = 4;

/** The most memory that can be given to the game on this machine. */
export function useMostMemoryGb(): number {
  return Math.max(LEAST_RANGE_GB, Math.floor((useAppInfo()?.totalRamMb ?? ASSUMED_RAM_MB) / MB_PER_GB));
}

interface MemorySliderProps {
  gb: number;
  mostGb: number;
  onChange: (gb: number) => void;
  onRelease?: (gb: number) => void;
}

export function MemorySlider({ gb, mostGb, ...handlers }: MemorySliderProps) {
  return (
    <span className="memory-slider">
      <Slider label={textOf('iset.memory')} min={1} max={mostGb} step={0.5} value={gb} {...handlers} />
      <output>{textOf('iset.memOf', { v: formatNumber(gb, 1), total: formatNumber(mostGb) })}</output>
    </span>
  );
}
