import { memo } from 'react';
import { classes } from './classes';
import './Landscape.css';

const COLUMNS = 120;
const ROWS = 36;
const PALETTES = 6;

type Random = (least: number, most: number) => number;

interface Ridge {
  highest: number;
  lowest: number;
  /** The most blocks that the ground stays level for. */
  longestStep: number;
}

const MOUNTAINS: Ridge = { highest: 14, lowest: 23, longestStep: 2 };
const HILLS: Ridge = { highest: 21, lowest: 27, longestStep: 5 };
const GROUND: Ridge = { highest: 28, lowest: 32, longestStep: 9 };

function hashOf(text: string): number {
  return text.split('').reduce((hash, unit) => (Math.imul(hash, 31) + unit.charCodeAt(0)) | 0, 0);
}

/** Whole numbers from a linear congruential generator: the same seed draws the same picture. */
function randomFrom(state: number): Random {
  return (least, most) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return least + Math.floor((state / 2 ** 32) * (most - least + 1));
  };
}

/** The row of the surface in each column, walking block by block from one peak or valley to the next. */
function surface(random: Random, { highest, lowest, longestStep }: Ridge): number[] {
  const rows: number[] = [];
  let row = random(highest, lowest);
  let goal = row;
  while (rows.length < COLUMNS) {
    if (row === goal) goal = random(highest, lowest);
    row += Math.sign(goal - row);
    rows.push(...Array<number>(random(1, longestStep)).fill(row));
  }
  return rows;
}

const box = (x: number, y: number, width: number, height: number) => `M${x} ${y}h${width}v${height}h${-width}z`;
const land = (rows: number[]) => `M0 ${ROWS}${rows.map((row) => `V${row}h1`).join('')}V${ROWS}z`;
const tree = (x: number, y: number) => box(x, y - 2, 1, 3) + box(x - 2, y - 4, 5, 2) + box(x - 1, y - 6, 3, 2);
const cloud = (x: number, y: number, width: number) => box(x, y, width, 1) + box(x + 2, y - 1, width - 5, 1);

/** One shape in each of `count` equal stretches of the width. */
function scatter(random: Random, count: number, shape: (x: number) => string): string {
  const stretch = COLUMNS / count;
  return Array.from({ length: count }, (_, index) => shape(index * stretch + random(0, stretch - 6))).join('');
}

/** The picture of an instance: a blocky landscape whose shape and colours follow from `seed`. It fills its box. */
export const Landscape = memo(function Landscape({ seed, className }: { seed: string; className?: string }) {
  const hash = hashOf(seed);
  const random = randomFrom(hash);
  const sun = { x: random(50, 66), y: random(8, 10) };
  const ground = surface(random, GROUND);
  return (
    <svg
      className={classes('landscape', `a${(Math.abs(hash) % PALETTES) + 1}`, className)}
      viewBox={`0 0 ${COLUMNS} ${ROWS}`}
      preserveAspectRatio="xMidYMax slice"
      aria-hidden
    >
      <path className="haze" d={box(sun.x - 1, sun.y - 1, 6, 6)} />
      <path className="sun" d={box(sun.x, sun.y, 4, 4)} />
      <path className="haze" d={scatter(random, 5, (x) => cloud(x, random(4, 13), random(8, 13)))} />
      <path className="mountains" d={land(surface(random, MOUNTAINS))} />
      <path className="hills" d={land(surface(random, HILLS))} />
      <path className="ground" d={land(ground) + scatter(random, 6, (x) => tree(x, ground[x]!))} />
    </svg>
  );
});
