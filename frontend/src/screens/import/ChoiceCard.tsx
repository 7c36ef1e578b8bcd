import type { ImportChoice, ModRow } from '../../api/generated';
import { countText, optionalText, textOf } from '../../i18n';
import { fileName, joinFacts } from '../../i18n/format';
import { loaderWithVersion } from '../../stores/instances';
import { Checkbox, Note, Tag } from '../../ui';

export interface Selection {
  choice: ImportChoice;
  ticked: boolean;
  /** The files with no verdict that the player wants all the same. */
  approved: string[];
}

interface ChoiceProps {
  selection: Selection;
  onChange: (selection: Selection) => void;
}

/** Whether several of a source's versions share one mods folder, of which each import takes only what fits it. */
export function sharesMods(choices: ImportChoice[]): boolean {
  return choices.filter((choice) => choice.sharedMods).length > 1;
}

function modsJudged(choice: ImportChoice, verdict: ModRow['verdict']): ModRow[] {
  return choice.mods.filter((mod) => mod.verdict === verdict);
}

/** What a version brings; the mods left out are named where a shared folder holds mods of other versions. */
export function summaryOf(choice: ImportChoice, sharing: boolean): string {
  const { worlds, resourcepacks, shaderpacks, loader } = choice;
  const skipped = modsJudged(choice, 'notFit').length;
  return joinFacts(
    countText('imp.worlds', worlds.length),
    countText('imp.mods', modsJudged(choice, 'fits').length),
    resourcepacks > 0 && countText('imp.rps', resourcepacks),
    shaderpacks > 0 && countText('imp.shaders', shaderpacks),
    sharing && loader.loader !== 'vanilla' && skipped > 0 && textOf('imp.skipped', { n: skipped }),
  );
}

function UnknownMods({ selection, onChange }: ChoiceProps) {
  const { choice, approved } = selection;
  const unknown = modsJudged(choice, 'unknown');
  if (unknown.length === 0) return null;

  function approve(file: string, wanted: boolean) {
    onChange({ ...selection, approved: wanted ? [...approved, file] : approved.filter((other) => other !== file) });
  }

  return (
    <div className="import-unknown stack tight">
      <p className="hint">{countText('imp.unknownAsk', unknown.length)}</p>
      {unknown.map(({ file, reason }) => (
        <Checkbox key={file} checked={approved.includes(file)} onChange={(wanted) => approve(file, wanted)}>
          <bdi className="mono">{fileName(file)}</bdi>
          <span className="hint">{optionalText(`imp.reason.${reason}`)}</span>
        </Checkbox>
      ))}
    </div>
  );
}

/** The Java arguments that the import keeps; each stays whole on its line, since one broken after its dash would
 *  read as two. */
function JvmArgs({ args }: { args: string[] }) {
  const [before, after] = textOf('imp.jvmArgs').split('{args}');
  return (
    <p className="hint">
      {before}
      <bdi dir="ltr" className="import-args mono">
        {args.flatMap((arg, index) => [index > 0 && ' ', <span key={index}>{arg}</span>])}
      </bdi>
      {after}
    </p>
  );
}

export function ChoiceCard({ selection, sharing, onChange }: ChoiceProps & { sharing: boolean }) {
  const { choice, ticked } = selection;
  return (
    <div className="import-choice" role="group" aria-label={choice.key} data-ticked={ticked}>
      <Checkbox checked={ticked} onChange={(now) => onChange({ ...selection, ticked: now })}>
        <strong>{choice.label}</strong>
        <Tag>{loaderWithVersion(choice)}</Tag>
        <bdi className="hint">{choice.key}</bdi>
      </Checkbox>
      <p className="hint">{summaryOf(choice, sharing)}</p>
      {ticked && choice.jvmArgs.length > 0 && <JvmArgs args={choice.jvmArgs} />}
      {ticked &&
        choice.notes.map((note) => (
          <Note key={note} tone="warn">
            {textOf(`imp.note.${note}`)}
          </Note>
        ))}
      {ticked && <UnknownMods selection={selection} onChange={onChange} />}
    </div>
  );
}
