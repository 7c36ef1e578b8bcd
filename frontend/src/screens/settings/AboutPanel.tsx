import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { api } from '../../api/bridge';
import { BrandIcon } from '../../frame/BrandIcon';
import { localText, textOf } from '../../i18n';
import { useAppInfo } from '../../stores/settings';
import { skinsQuery } from '../../stores/skins';
import { toastFailure } from '../../stores/toasts';
import { Button, Dialog, Panel } from '../../ui';
import { BUNDLED } from './notices';
import './settings.css';

const open = (url: string) => toastFailure(api.openExternal({ url }));

function Link({ url, children }: { url: string; children: string }) {
  return (
    <a
      href={url}
      onClick={(event) => {
        event.preventDefault();
        open(url);
      }}
    >
      {children}
    </a>
  );
}

function NoticesDialog({ onClose }: { onClose: () => void }) {
  const agent = useQuery(skinsQuery).data?.agent;
  const name = agent?.name ?? 'authlib-injector';
  return (
    <Dialog
      title={textOf('about.notices')}
      subtitle={textOf('about.noticesSub')}
      onClose={onClose}
      actions={
        <Button variant="primary" onClick={onClose}>
          {textOf('act.close')}
        </Button>
      }
    >
      <h3 className="about-heading">{textOf('about.downloaded')}</h3>
      <dl className="about-facts">
        <dt>{agent ? `${name} ${agent.version}` : name}</dt>
        <dd>{textOf('about.agentWhat')}</dd>
        <dt>{textOf('about.license')}</dt>
        <dd>{agent?.license ?? 'AGPL-3.0-or-later'}</dd>
        {agent && (
          <>
            <dt>{textOf('about.source')}</dt>
            <dd>
              <Link url={agent.source}>{agent.source}</Link>
            </dd>
            <dt>SHA-256</dt>
            <dd className="selectable about-hash">{agent.sha256}</dd>
          </>
        )}
      </dl>
      <h3 className="about-heading">{textOf('about.bundled')}</h3>
      <ul className="about-list">
        {BUNDLED.map(({ name: project, license, url }) => (
          <li key={project}>
            <Link url={url}>{project}</Link>
            <span className="hint">{license}</span>
          </li>
        ))}
      </ul>
    </Dialog>
  );
}

export function AboutPanel() {
  const info = useAppInfo();
  const [notices, setNotices] = useState(false);
  const disclaimer = localText('about.disclaimerLocal');
  return (
    <Panel title={textOf('about.title')}>
      <div className="about">
        <BrandIcon size={40} />
        <div>
          <strong>{info?.productName}</strong>
          {info && <p className="hint">{textOf('app.beta', { version: info.version })}</p>}
          <p className="hint" lang="en" dir="ltr">
            {textOf('app.disclaimer')}
          </p>
          {disclaimer && <p className="hint">{disclaimer}</p>}
        </div>
        <Button size="small" onClick={() => setNotices(true)}>
          {textOf('about.notices')}
        </Button>
      </div>
      {notices && <NoticesDialog onClose={() => setNotices(false)} />}
    </Panel>
  );
}
