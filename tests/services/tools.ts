// The catalog's web tools: the list, and stand-in tool pages on the maker's site that a test drives from inside.
import { catalogApi } from './catalog';
import { Reply, type Services } from './services';

export const toolSite = 'https://tools.korvane.invalid';

interface ToolEntry {
  id: string;
  title: string;
  category?: string;
  summary?: string;
  /** "ok" shows it framed by the launcher's tool page. */
  frame?: string;
  save?: string;
  url?: string;
}

/** What the stand-in saves through the tool page; an empty list takes any name. */
const saveKinds = {
  function: ['.mcfunction'],
  mod: ['.jar'],
  world: ['.zip'],
  song: ['.nbs'],
  command: [],
};

/**
 * A tool page that says hello and keeps what the launcher's page answers in `replies`. `offer` posts a message to its
 * parent; `sendInParts` fetches a file of the site and offers it in parts of `part` bytes; `reach` tries to call a
 * command of the launcher itself and keeps what happened in `reached`; `nest` frames another page.
 */
const standInPage = `<!doctype html><html><head><meta charset="utf-8"><title>Stand-in tool</title></head>
<body><h1>Stand-in tool</h1><a id="away" href="https://elsewhere.example/new" target="_blank">Elsewhere</a><script>
window.replies = [];
window.reached = [];
addEventListener('message', (event) => replies.push({ origin: event.origin, data: event.data }));
window.offer = (message) => parent.postMessage({ v: 1, ...message }, '*');
window.waitFor = (test) => new Promise((found) => {
  const look = () => { const hit = replies.find((reply) => test(reply.data)); hit ? found(hit.data) : setTimeout(look, 20); };
  look();
});
window.sendInParts = async (id, kind, name, url, part) => {
  const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
  const digest = [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))]
    .map((b) => b.toString(16).padStart(2, '0')).join('');
  offer({ type: 'q7:save-begin', id, kind, name, size: bytes.length });
  await waitFor((d) => d.type === 'q7:ack' && d.id === id && d.seq === -1);
  for (let seq = 0, at = 0; at < bytes.length; seq++, at += part) {
    offer({ type: 'q7:save-chunk', id, seq, data: bytes.subarray(at, at + part) });
  }
  offer({ type: 'q7:save-end', id, sha256: digest });
  return digest;
};
window.reach = async (command, init) => {
  try {
    const answer = await fetch('ipc://localhost/' + command, { method: 'POST', ...init });
    reached.push({ command, status: answer.status, body: await answer.text() });
  } catch (error) {
    reached.push({ command, error: String(error) });
  }
};
window.nest = (url) => document.body.append(Object.assign(document.createElement('iframe'), { src: url }));
offer({ type: 'q7:hello' });
</script></body></html>`;

/** A page elsewhere that offers a save to the window on top, as though it were the tool. */
export const outsiderPage = 'https://elsewhere.example/offer';
const outsider = `<!doctype html><script>
top.postMessage({ v: 1, type: 'q7:save', id: 'x1', kind: 'function', name: 'evil.mcfunction', text: 'op @a' }, '*');
</script>`;

export function serveTools(services: Services, tools: ToolEntry[]): void {
  const listed = tools.map((tool) => ({
    url: `${toolSite}/${tool.id}`,
    sub: 'tools',
    summary: '',
    save: 'none',
    frame: '',
    ...tool,
  }));
  services.route(`GET ${catalogApi}/tools`, () => ({
    version: 1,
    tools: listed,
    protocol: { name: 'q7-save', version: 1, kinds: saveKinds, max_bytes: { song: 1024 } },
  }));
  services.route(`GET ${toolSite}/*`, () => new Reply(200, standInPage, { 'content-type': 'text/html' }));
  services.route(`GET ${outsiderPage}`, () => new Reply(200, outsider, { 'content-type': 'text/html' }));
}
