/** The results of a job: each note is "key:value" or a bare word. */
export class Notes {
  constructor(private readonly notes: readonly string[]) {}

  has(key: string): boolean {
    return this.notes.includes(key) || this.value(key) !== undefined;
  }

  values(key: string): string[] {
    const prefix = `${key}:`;
    return this.notes.filter((note) => note.startsWith(prefix)).map((note) => note.slice(prefix.length));
  }

  value(key: string): string | undefined {
    return this.values(key)[0];
  }

  /** A missing note counts as 0. */
  count(key: string): number {
    return Number(this.value(key)) || 0;
  }
}
