import { useQuery } from '@tanstack/react-query';
import { Check, Shirt, Trash2, X } from 'lucide-react';
import { type ReactNode, useState } from 'react';
import { api } from '../../api/bridge';
import type { Profile, WardrobeItem, WardrobeMoveResult } from '../../api/generated';
import { textOf } from '../../i18n';
import { formatDate } from '../../i18n/format';
import { accountsQuery, useAccounts } from '../../stores/accounts';
import { invalidate, queryClient } from '../../stores/queryClient';
import { keepProfile, q7ProfileQuery, q7WardrobeQuery, skinsQuery } from '../../stores/skins';
import { pushToast, type Toast } from '../../stores/toasts';
import { Button, Chips, ConfirmDialog, Form, IconButton, Note, SettingRow, TextField, useAction } from '../../ui';
import { ServiceLoaded, type ServiceRead } from '../../ui/ServiceLoaded';
import { isValidNick } from '../accounts/NickField';
import { type CardItem, useItemTexture } from './SkinCard';
import { SkinPreview } from './SkinPreview';
import { skinErrorText, toastServiceError } from './skinErrors';
import { WardrobeItems } from './WardrobeItems';

type Kind = CardItem['kind'];

/** What a cape that the maker gives says of itself; a name, the same in every language. */
const MAKER_CAPE = 'Korvane';

function cardOf(item: WardrobeItem, profile: Profile): CardItem {
  const kind: Kind = item.kind === 'cape' ? 'cape' : 'skin';
  const worn = profile.skin?.hash === item.hash;
  const slim = (worn ? profile.model : item.model) === 'slim';
  const detail = kind === 'cape' && item.src.startsWith('capes:') ? MAKER_CAPE : undefined;
  const label = item.label || textOf('skins.unnamed');
  return { kind, id: item.hash, label, hash: item.hash, slim, url: item.url, detail };
}

/** The toast after a copy to the account: how many went, and why the others did not. */
function movedToast({ moved, skipped, retryAfter }: WardrobeMoveResult): Toast {
  let body: string | undefined;
  if (retryAfter !== null) {
    body = `${textOf('skins.movedLater', { n: skipped })}\n${textOf('err.reason.rate_limited', { retryAfter })}`;
  } else if (skipped > 0) {
    body = textOf('skins.movedSkipped', { n: skipped });
  }
  return { kind: skipped > 0 ? 'warn' : 'ok', title: textOf('skins.moved', { n: moved }), body };
}

/** Offers to copy the launcher's own wardrobe to the account, once. */
function MoveOffer({ account }: { account: string }) {
  const moved = useAccounts()?.wardrobeMoved.includes(account) ?? true;
  const local = useQuery({ ...skinsQuery, enabled: !moved }).data?.wardrobe;
  const count = (local?.skins.length ?? 0) + (local?.capes.length ?? 0);
  const after = () => {
    void invalidate(accountsQuery.queryKey);
    void queryClient.invalidateQueries({ queryKey: q7WardrobeQuery(account).queryKey });
  };
  const move = useAction(async () => {
    const result = await api.q7idMoveWardrobe({ id: account });
    if (result.profile) queryClient.setQueryData(q7ProfileQuery(account).queryKey, result.profile);
    after();
    pushToast(movedToast(result));
  }, toastServiceError);
  const dismiss = useAction(() => api.q7idMoveDismiss({ id: account }).then(after), toastServiceError);
  if (moved || count === 0) return null;
  return (
    <Note
      actions={
        <>
          <Button onClick={dismiss.run} busy={dismiss.busy}>
            {textOf('skins.moveNo')}
          </Button>
          <Button variant="primary" onClick={move.run} busy={move.busy}>
            {textOf('skins.moveYes')}
          </Button>
        </>
      }
    >
      {textOf('skins.moveAsk', { n: count })}
    </Note>
  );
}

/** When the name may change next; while one is typed, the rules, or that it breaks them. */
function NameHint({ profile, typed }: { profile: Profile; typed: string | undefined }) {
  const first = profile.nameChanged === null;
  if (typed !== undefined) {
    if (!isValidNick(typed)) return <span className="text-bad">{textOf('skins.err.name_invalid')}</span>;
    return textOf(first ? 'skins.nameRulesFirst' : 'skins.nameRules');
  }
  const waitUntil = profile.canRenameAt * 1000;
  if (waitUntil > Date.now()) return textOf('skins.renameAt', { date: formatDate(waitUntil) });
  return textOf(first ? 'skins.renameFirstFree' : 'skins.renameEvery');
}

/** The account's player name, which the service lets change now and then. */
function PlayerName({ account, profile }: { account: string; profile: Profile }) {
  const [name, setName] = useState<string>();
  const rename = useAction(
    (wanted: string) =>
      api.q7idSetName({ id: account, name: wanted }).then((changed) => {
        queryClient.setQueryData(q7ProfileQuery(account).queryKey, changed);
        void invalidate(accountsQuery.queryKey);
        setName(undefined);
        pushToast({ kind: 'ok', title: textOf('skins.renamed', { name: changed.name }) });
      }),
    (thrown) => toastServiceError(thrown, profile.canRenameAt),
  );
  const allowed = profile.canRenameAt * 1000 <= Date.now();
  const invalid = name !== undefined && !isValidNick(name);
  return (
    <SettingRow label={textOf('skins.playerName')} hint={<NameHint profile={profile} typed={name} />}>
      {name === undefined ? (
        <>
          <span className="skin-player-name">{profile.name}</span>
          <Button size="small" disabled={!allowed} onClick={() => setName(profile.name)}>
            {textOf('skins.changeName')}
          </Button>
        </>
      ) : (
        <Form className="skin-rename" onSubmit={() => !invalid && rename.run(name)}>
          <TextField
            value={name}
            maxLength={16}
            aria-label={textOf('skins.playerName')}
            aria-invalid={invalid}
            autoFocus
            onChange={(typed) => setName(typed.replace(/\s/g, ''))}
          />
          <IconButton type="submit" icon={Check} label={textOf('act.save')} busy={rename.busy} disabled={invalid} />
          <IconButton icon={X} label={textOf('act.cancel')} onClick={() => setName(undefined)} />
        </Form>
      )}
    </SettingRow>
  );
}

/** A read of KVN ID, which says so calmly when the service cannot be reached. */
function KvnIdLoaded<Data>({ query, children }: { query: ServiceRead<Data>; children: (data: Data) => ReactNode }) {
  return (
    <ServiceLoaded query={query} unreachable="offline" text={textOf('skins.err.offline')}>
      {children}
    </ServiceLoaded>
  );
}

/** The wardrobe that a signed-in KVN ID keeps on the service. */
export function AccountWardrobe({ account }: { account: string }) {
  const profile = useQuery(q7ProfileQuery(account));
  const wardrobe = useQuery(q7WardrobeQuery(account));
  return (
    <>
      <MoveOffer account={account} />
      <KvnIdLoaded query={profile}>
        {(shown) => (
          <>
            <PlayerName account={account} profile={shown} />
            <KvnIdLoaded query={wardrobe}>
              {(items) => <Wardrobe account={account} profile={shown} items={items} />}
            </KvnIdLoaded>
          </>
        )}
      </KvnIdLoaded>
    </>
  );
}

function Wardrobe({ account, profile, items }: { account: string; profile: Profile; items: WardrobeItem[] }) {
  const [kind, setKind] = useState<Kind>('skin');
  const [chosen, setChosen] = useState<string>();
  const change = useAction(
    (request: Promise<Profile | null>) => request.then((changed) => keepProfile(account, changed)),
    toastServiceError,
  );
  const wear = useAction(
    (request: Promise<Profile>) =>
      request.then((changed) => {
        keepProfile(account, changed);
        pushToast({ kind: 'ok', title: textOf('skins.wearingNow') });
      }),
    toastServiceError,
  );
  // Arms chosen for a skin not worn yet: they go with it when it is worn.
  const [arms, setArms] = useState<{ hash: string; model: 'classic' | 'slim' }>();
  const upload = useAction(
    () =>
      api.q7idUpload({ id: account, kind, model: 'classic' }).then((changed) => {
        if (!changed) return;
        keepProfile(account, changed);
        setChosen((kind === 'skin' ? changed.skin : changed.cape)?.hash);
        pushToast({ kind: 'ok', title: textOf(kind === 'skin' ? 'skins.added' : 'skins.capeAdded') });
      }),
    (error) => pushToast({ kind: 'bad', title: textOf('skins.uploadFailed'), body: skinErrorText(error) }),
  );
  const [deleting, setDeleting] = useState<CardItem>();

  const all = items.map((item) => cardOf(item, profile));
  const cards = all.filter((card) => card.kind === kind);
  const wornHash = (kind === 'skin' ? profile.skin : profile.cape)?.hash;
  const selected = cards.find(({ id }) => id === chosen) ?? cards.find(({ id }) => id === wornHash) ?? cards[0];
  const wornSkin = all.find(({ kind: of, hash }) => of === 'skin' && hash === profile.skin?.hash);
  const wornCape = all.find(({ kind: of, hash }) => of === 'cape' && hash === profile.cape?.hash);
  const shownSkin = (kind === 'skin' ? selected : undefined) ?? wornSkin;
  const shownCape = (kind === 'cape' ? selected : undefined) ?? wornCape;
  const skinTexture = useItemTexture(shownSkin);
  const capeTexture = useItemTexture(shownCape);
  const worn = selected !== undefined && selected.hash === wornHash;
  const chosenArms = arms && arms.hash === selected?.hash ? arms.model : undefined;
  const armsOf = (item: CardItem) => chosenArms ?? (item.slim ? 'slim' : 'classic');

  return (
    <div className="skins-layout">
      <section className="skins-lists" aria-label={textOf('skins.wardrobe')}>
        <Chips
          label={textOf('skins.wardrobe')}
          value={kind}
          onChange={setKind}
          options={[
            { value: 'skin', label: textOf('skins.wardrobe'), count: all.filter((c) => c.kind === 'skin').length },
            { value: 'cape', label: textOf('skins.capes'), count: all.filter((c) => c.kind === 'cape').length },
          ]}
        />
        <WardrobeItems
          kind={kind}
          upload={upload}
          cards={cards}
          selectedId={selected?.id}
          isWorn={(item) => item.hash === wornHash}
          onSelect={(item) => setChosen(item.id)}
        />
      </section>
      <aside className="skins-side">
        {selected && (
          <div className="skin-selected">
            <div className="skin-selected-title">
              <h2 className="truncate">{selected.label}</h2>
              <IconButton icon={Trash2} label={textOf('act.delete')} onClick={() => setDeleting(selected)} />
            </div>
            {selected.kind === 'skin' && (
              <Chips
                label={textOf('skins.arms')}
                value={worn ? (profile.model === 'slim' ? 'slim' : 'classic') : armsOf(selected)}
                disabled={change.busy}
                options={[
                  { value: 'classic', label: textOf('skins.classicArms') },
                  { value: 'slim', label: textOf('skins.slimArms') },
                ]}
                onChange={(model) =>
                  worn ? change.run(api.q7idSetModel({ id: account, model })) : setArms({ hash: selected.hash, model })
                }
              />
            )}
            {worn ? (
              <Button busy={change.busy} onClick={() => change.run(api.q7idTakeOff({ id: account, kind }))}>
                {textOf(kind === 'skin' ? 'skins.takeOff' : 'skins.takeOffCape')}
              </Button>
            ) : (
              <Button
                variant="primary"
                icon={Shirt}
                busy={wear.busy}
                disabled={change.busy}
                onClick={() =>
                  wear.run(api.q7idWear({ id: account, kind, hash: selected.hash, model: armsOf(selected) }))
                }
              >
                {textOf(kind === 'skin' ? 'skins.wear' : 'skins.wearCape')}
              </Button>
            )}
          </div>
        )}
        <SkinPreview
          skin={skinTexture.data}
          slim={shownSkin ? armsOf(shownSkin) === 'slim' : false}
          cape={capeTexture.data}
          unreadable={skinTexture.failed || capeTexture.failed}
        />
        <p className="hint">{textOf('skins.howService')}</p>
      </aside>
      {deleting && (
        <ConfirmDialog
          title={textOf('skins.deleteTitle', { name: deleting.label })}
          confirmLabel={textOf('act.delete')}
          danger
          onConfirm={() =>
            api.q7idWardrobeDelete({ id: account, hash: deleting.hash }).then((left) => {
              queryClient.setQueryData(q7WardrobeQuery(account).queryKey, left);
              void queryClient.invalidateQueries({ queryKey: q7ProfileQuery(account).queryKey });
            })
          }
          onClose={() => setDeleting(undefined)}
        >
          {textOf('skins.deleteServiceBody')}
        </ConfirmDialog>
      )}
    </div>
  );
}
