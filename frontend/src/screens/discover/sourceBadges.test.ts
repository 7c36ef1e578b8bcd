import { expect, test } from 'vitest';
import { badgeOf, softwareBadgeId } from './sourceBadges';

test.each([
  ['hubkvn', 'q7', 'KORVANE'],
  ['curseForge', 'cf', 'CURSEFORGE'],
  ['spiget', 'sp', 'SPIGOTMC'],
  ['paper', 'hg', 'PAPERMC'],
  ['vanilla', 'ot', 'MOJANG'],
  ['neoforge', 'ot', 'NEOFORGED'],
  ['zulu', 'ot', 'AZUL'],
  ['graalvm', 'ot', 'ORACLE'],
  ['toString', 'plain', 'toString'],
  ['gitlab', 'plain', 'gitlab'],
])('the badge of %s is %s %s', (id, tone, label) => {
  expect(badgeOf(id)).toEqual([tone, label]);
});

test.each([
  ['velocity', 'PAPERMC'],
  ['folia', 'PAPERMC'],
  ['youer', 'MOHISTMC'],
  ['spongevanilla', 'SPONGE'],
  ['purpur', 'PURPUR'],
  ['fabric', 'FABRIC'],
  ['spigot', 'SPIGOTMC'],
  ['arclight', 'arclight'],
])('a %s server shows the badge %s', (software, label) => {
  expect(badgeOf(softwareBadgeId(software))[1]).toBe(label);
});
