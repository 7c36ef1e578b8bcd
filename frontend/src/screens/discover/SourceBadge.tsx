import './SourceBadge.css';

const BADGES: Record<string, [tone: string, label: string]> = {
  hubkvn: ['q7', 'KORVANE'],
  modrinth: ['mr', 'MODRINTH'],
  curseforge: ['cf', 'CURSEFORGE'],
  curseForge: ['cf', 'CURSEFORGE'],
  hangar: ['hg', 'HANGAR'],
  spiget: ['sp', 'SPIGOTMC'],
  spigot: ['sp', 'SPIGOTMC'],
  polymart: ['pm', 'POLYMART'],
  technic: ['tc', 'TECHNIC'],
  github: ['gh', 'GITHUB'],
};

/** The name of a catalog in its colour; an unknown source shows as a plain tag. */
export function SourceBadge({ source }: { source: string }) {
  const [tone, label] = BADGES[source] ?? ['plain', source];
  return (
    <span className="source-badge" data-tone={tone}>
      {label}
    </span>
  );
}
