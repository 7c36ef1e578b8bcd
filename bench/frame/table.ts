import type { Reporter, TestCase } from 'vitest/node';

/** One line of the table. */
export interface Row {
  what: string;
  measured: number;
  /** What the reference took in the same run; for a fixed limit, that limit. */
  reference: number;
  /** Names the reference. */
  against: string;
  /** The largest ratio that passes; 1 by default. */
  bar?: number;
  /** "ms" by default. */
  unit?: string;
}

declare module 'vitest' {
  interface TaskMeta {
    rows?: Row[];
  }
}

function cellsOf({ what, measured, reference, against, bar = 1, unit = 'ms' }: Row): string[] {
  const amount = (value: number) => `${value.toFixed(value < 100 ? 1 : 0)} ${unit}`;
  const ratio = measured / reference;
  const verdict = ratio <= bar ? 'met' : 'MISSED';
  return [what, amount(measured), amount(reference), ratio.toFixed(2), bar.toFixed(2), verdict, against];
}

/** Prints the rows of all benchmarks when the run ends. A missed bar is shown, but fails nothing. */
export class TableReporter implements Reporter {
  private readonly lines = [['benchmark', 'measured', 'reference', 'ratio', 'bar', '', 'against']];

  onTestCaseResult(benchmark: TestCase): void {
    this.lines.push(...(benchmark.meta().rows ?? []).map(cellsOf));
  }

  onTestRunEnd(): void {
    const width = (column: number) => Math.max(...this.lines.map((cells) => cells[column]!.length));
    for (const cells of this.lines) {
      const padded = cells.map((cell, column) => cell.padEnd(width(column)));
      console.log(padded.join('  ').trimEnd());
    }
  }
}
