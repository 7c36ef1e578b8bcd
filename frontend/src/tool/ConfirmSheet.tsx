import { textOf } from '../i18n';
import { formatBytes } from '../i18n/format';
import { instanceTag } from '../stores/instances';
import { useStore } from '../stores/store';
import { Button, Checkbox, ProgressBar, Select, useArmed } from '../ui';
import {
  cancelOffer,
  chooseWorld,
  chosenInstance,
  confirmMod,
  desk,
  type Offer,
  type Saved,
  saveOffer,
  setStatus,
} from './desk';
import { DESTINATIONS, NEEDS_WORLD } from './protocol';

function sizeText(size: number | undefined, probing: boolean): string {
  if (probing) return '…';
  return size === undefined ? textOf('tool.sizeUnknown') : formatBytes(size);
}

function savedText(saved: Saved, offer: Offer, inst: string): string {
  if (offer.kind === 'command') return textOf('tool.savedCommand', { path: saved.path, inst });
  if (saved.command) return textOf('tool.savedFunction', { path: saved.path, inst, cmd: saved.command });
  return textOf('tool.saved', { path: saved.path, inst });
}

function destination(kind: string, world: string | undefined): string {
  if (kind === 'bedrock') return textOf('tool.toBedrock');
  return (DESTINATIONS[kind] ?? '').replace('<world>', world ?? '');
}

/** What the tool offers, where it would go, and the player's yes or no. */
export function ConfirmSheet({ offer }: { offer: Offer }) {
  const state = useStore(desk);
  // A tool may show its offer just where the player is about to click.
  const armed = useArmed(offer.serial);
  const instance = chosenInstance(state);
  const world = state.worlds.find(({ dir }) => dir === state.worldDir);
  const needsWorld = NEEDS_WORLD.has(offer.kind);
  const transfer = offer.chunk;
  const pct = transfer && offer.size ? Math.min(100, Math.floor((transfer.got / offer.size) * 100)) : 0;
  const blocked =
    !armed ||
    state.saving ||
    (transfer !== undefined && !transfer.done) ||
    (offer.kind !== 'bedrock' && !instance) ||
    (needsWorld && !world) ||
    (offer.kind === 'mod' && !state.modConfirmed);
  const save = () =>
    void saveOffer((saved, done) => setStatus({ ok: true, text: savedText(saved, done, instance?.name ?? '') }));

  return (
    <section className="tool-sheet" aria-label={textOf('tool.confirmTitle')}>
      <h2>{textOf('tool.confirmTitle')}</h2>
      <dl className="tool-facts">
        <dt>{textOf('tool.file')}</dt>
        <dd className="truncate">
          {offer.name} · {sizeText(offer.size, offer.probing)}
        </dd>
        {offer.kind !== 'bedrock' && (
          <>
            <dt>{textOf('hub.instance')}</dt>
            <dd className="truncate">
              {instance ? `${instance.name} (${instanceTag(instance)})` : textOf('disc.noInstance')}
            </dd>
          </>
        )}
        {needsWorld && (
          <>
            <dt>{textOf('tool.world')}</dt>
            <dd>
              {state.worlds.length === 0 ? (
                textOf('tool.noWorlds')
              ) : (
                <Select value={state.worldDir ?? ''} onChange={chooseWorld} aria-label={textOf('tool.world')}>
                  {state.worlds.map(({ dir, name }) => (
                    <option key={dir} value={dir}>
                      {name}
                    </option>
                  ))}
                </Select>
              )}
            </dd>
          </>
        )}
        <dt>{textOf('tool.dest')}</dt>
        <dd className="truncate">{destination(offer.kind, world?.name)}</dd>
      </dl>
      {transfer &&
        (transfer.done ? (
          <p className="hint">{textOf('tool.received')}</p>
        ) : (
          <ProgressBar percent={pct} label={textOf('tool.receiving', { pct })} />
        ))}
      {transfer && !transfer.done && <p className="hint">{textOf('tool.receiving', { pct })}</p>}
      {offer.kind === 'mod' && (
        <Checkbox checked={state.modConfirmed} onChange={confirmMod} disabled={!armed}>
          {textOf('tool.modWarn')}
        </Checkbox>
      )}
      <div className="tool-sheet-actions">
        <Button onClick={cancelOffer} disabled={state.saving}>
          {textOf('act.cancel')}
        </Button>
        <Button variant="primary" busy={state.saving} disabled={blocked} onClick={save}>
          {textOf('tool.save')}
        </Button>
      </div>
    </section>
  );
}
