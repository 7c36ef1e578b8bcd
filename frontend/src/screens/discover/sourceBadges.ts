// The label and colour of each catalog, plugin site, server software and Java vendor, as badges show them.

/** Tone (a colour class of the badge) and label of each known id. */
const BADGES: Record<string, readonly [tone: string, label: string]> = {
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
  paper: ['hg', 'PAPERMC'],
  purpur: ['ot', 'PURPUR'],
  mohist: ['ot', 'MOHISTMC'],
  magma: ['ot', 'MAGMA'],
  sponge: ['ot', 'SPONGE'],
  vanilla: ['ot', 'MOJANG'],
  fabric: ['ot', 'FABRIC'],
  quilt: ['ot', 'QUILT'],
  neoforge: ['ot', 'NEOFORGED'],
  forge: ['ot', 'FORGE'],
  adoptium: ['ot', 'ADOPTIUM'],
  zulu: ['ot', 'AZUL'],
  liberica: ['ot', 'BELLSOFT'],
  microsoft: ['ot', 'MICROSOFT'],
  corretto: ['ot', 'AMAZON'],
  graalvm: ['ot', 'ORACLE'],
};

/** The badge of `id`; an id without one shows as a plain tag of itself. */
export function badgeOf(id: string): readonly [tone: string, label: string] {
  return Object.hasOwn(BADGES, id) ? BADGES[id]! : ['plain', id];
}

/** Server software that comes from the builds of another project's family. */
const FAMILIES: Record<string, string> = {
  folia: 'paper',
  velocity: 'paper',
  waterfall: 'paper',
  youer: 'mohist',
  spongevanilla: 'sponge',
};

/** The id whose badge a local server of `software` shows. */
export function softwareBadgeId(software: string): string {
  return Object.hasOwn(FAMILIES, software) ? FAMILIES[software]! : software;
}
