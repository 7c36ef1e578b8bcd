import DOMPurify from 'dompurify';
import { marked } from 'marked';
import { type MouseEvent, useMemo, useState } from 'react';
import { api } from '../../api/bridge';
import { textOf } from '../../i18n';
import { ConfirmDialog } from '../../ui';

const FORBIDDEN_TAGS = ['style', 'iframe', 'form', 'input', 'button', 'object', 'embed', 'video', 'audio', 'script'];
const HTTPS_ONLY = /^https:\/\//i;

/** A project's description: its authors' Markdown, with nothing left that runs, loads other than over HTTPS, or styles. */
function descriptionHtml(markdown: string): string {
  const html = marked.parse(markdown, { gfm: true, async: false });
  return DOMPurify.sanitize(html, {
    FORBID_TAGS: FORBIDDEN_TAGS,
    // The launcher's own stylesheets and roles are the page's: a description may not dress itself in them.
    FORBID_ATTR: ['style', 'srcset', 'class', 'id', 'role'],
    ALLOW_ARIA_ATTR: false,
    ALLOW_DATA_ATTR: false,
    ALLOWED_URI_REGEXP: HTTPS_ONLY,
  });
}

/** The address of the link clicked, when it is one that may open; the page itself never follows it. */
function clickedAddress(event: MouseEvent): string | undefined {
  const link = (event.target as Element).closest('a');
  if (!link) return undefined;
  event.preventDefault();
  const url = link.getAttribute('href') ?? '';
  return HTTPS_ONLY.test(url) ? url : undefined;
}

/** A link's words are its authors', so its address is shown before the browser opens it. */
export function Markdown({ text }: { text: string }) {
  const html = useMemo(() => descriptionHtml(text), [text]);
  const [asked, setAsked] = useState<string>();
  return (
    <>
      <div
        className="markdown selectable"
        dir="auto"
        onClick={(event) => {
          const url = clickedAddress(event);
          if (url) setAsked(url);
        }}
        dangerouslySetInnerHTML={{ __html: html }}
      />
      {asked && (
        <ConfirmDialog
          title={textOf('proj.linkTitle')}
          confirmLabel={textOf('act.open')}
          onConfirm={() => api.openExternal({ url: asked })}
          onClose={() => setAsked(undefined)}
        >
          <p className="path" dir="ltr">
            {asked}
          </p>
        </ConfirmDialog>
      )}
    </>
  );
}
