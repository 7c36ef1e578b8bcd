import DOMPurify from 'dompurify';
import { marked } from 'marked';
import { type MouseEvent, useMemo } from 'react';
import { api } from '../../api/bridge';
import { toastFailure } from '../../stores/toasts';

const FORBIDDEN_TAGS = ['style', 'iframe', 'form', 'input', 'button', 'object', 'embed', 'video', 'audio', 'script'];
const HTTPS_ONLY = /^https:\/\//i;

/** A project's description: its authors' Markdown, with nothing left that runs, loads other than over HTTPS, or styles. */
function descriptionHtml(markdown: string): string {
  const html = marked.parse(markdown, { gfm: true, async: false });
  return DOMPurify.sanitize(html, {
    FORBID_TAGS: FORBIDDEN_TAGS,
    FORBID_ATTR: ['style', 'srcset'],
    ALLOWED_URI_REGEXP: HTTPS_ONLY,
  });
}

/** A link never takes the page away: one over HTTPS opens in the browser, any other does nothing. */
function openLink(event: MouseEvent) {
  const link = (event.target as Element).closest('a');
  if (!link) return;
  event.preventDefault();
  const url = link.getAttribute('href') ?? '';
  if (HTTPS_ONLY.test(url)) toastFailure(api.openExternal({ url }));
}

export function Markdown({ text }: { text: string }) {
  const html = useMemo(() => descriptionHtml(text), [text]);
  return (
    <div className="markdown selectable" dir="auto" onClick={openLink} dangerouslySetInnerHTML={{ __html: html }} />
  );
}
