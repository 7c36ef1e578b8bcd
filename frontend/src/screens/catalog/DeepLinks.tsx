import { useEffect } from 'react';
import { api, useEvent } from '../../api/bridge';
import type { LinkResult } from '../../api/generated';
import { CommandError } from '../../api/errors';
import { textOf } from '../../i18n';
import { pushToast } from '../../stores/toasts';
import { openShareReceive } from '../share/share';
import { openCatalogAction } from './actionDialog';

function blocked(body: string) {
  pushToast({ kind: 'warn', title: textOf('link.blocked'), body });
}

async function openLink({ ok, reason, link }: LinkResult): Promise<void> {
  if (!ok || !link) {
    blocked(textOf(`link.reason.${reason ?? 'badPath'}` as 'link.reason.badPath'));
    return;
  }
  if (link.kind === 'code') {
    openShareReceive(link.code);
    return;
  }
  const id = `${link.sub}:${link.slug}`;
  try {
    const item = await api.hubItem({ id });
    if (item.action !== link.action) blocked(textOf('link.reason.actionMismatch'));
    else openCatalogAction(item, true);
  } catch (thrown) {
    const notFound = thrown instanceof CommandError && thrown.context.reason === 'hubNotFound';
    blocked(notFound ? textOf('link.reason.notInHub', { id }) : textOf('link.reason.hubDown'));
  }
}

function takeLinks() {
  api.takeLinks().then(
    (links) => links.forEach((link) => void openLink(link)),
    () => undefined,
  );
}

/** Links handed to the launcher by the browser or a second start. None acts before the player confirms it. */
export function DeepLinks() {
  useEffect(takeLinks, []);
  useEvent('q7-deeplink', takeLinks);
  return null;
}
