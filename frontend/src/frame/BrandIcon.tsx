import icon from '../../../icons/korvane-launcher.svg';

export function BrandIcon({ size }: { size: number }) {
  return <img src={icon} alt="" width={size} height={size} />;
}
