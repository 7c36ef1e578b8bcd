import { Copy, Minus, Moon, Square, Sun, X } from 'lucide-react';
import { type MouseEvent, useEffect, useState } from 'react';
import { api } from '../api/bridge';
import { ignoreFailure } from '../api/errors';
import { textOf } from '../i18n';
import { changeTheme, useAppInfo } from '../stores/settings';
import { toastFailure } from '../stores/toasts';
import { IconButton } from '../ui';
import { BrandIcon } from './BrandIcon';
import { HelpMenu } from './HelpMenu';

const MAIN_BUTTON = 0;
const DOUBLE_CLICK = 2;

function moveWindow(event: MouseEvent) {
  if (event.button !== MAIN_BUTTON) return;
  ignoreFailure(event.detail === DOUBLE_CLICK ? api.windowToggleMaximize() : api.windowStartDrag());
}

function toggleTheme() {
  toastFailure(changeTheme(document.documentElement.dataset.theme === 'light' ? 'dark' : 'light'));
}

function useIsMaximized(): boolean {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    const update = () => ignoreFailure(api.windowIsMaximized().then(setMaximized));
    update();
    addEventListener('resize', update);
    return () => removeEventListener('resize', update);
  }, []);
  return maximized;
}

export function TitleBar() {
  const info = useAppInfo();
  const maximized = useIsMaximized();
  return (
    <header className="title-bar">
      <div className="title-drag" onMouseDown={moveWindow}>
        <BrandIcon size={20} />
        <strong>{info?.productName}</strong>
        {info && <span className="title-version">{textOf('app.beta', { version: info.version })}</span>}
        <span className="title-disclaimer" lang="en" dir="ltr" title={textOf('app.disclaimer')}>
          {textOf('app.disclaimer')}
        </span>
      </div>
      <HelpMenu />
      <IconButton className="theme-button" icon={Sun} size="small" label={textOf('win.theme')} onClick={toggleTheme}>
        <Moon aria-hidden />
      </IconButton>
      <div className="window-buttons">
        <IconButton icon={Minus} label={textOf('win.minimize')} onClick={() => ignoreFailure(api.windowMinimize())} />
        <IconButton
          className="window-maximize"
          icon={maximized ? Copy : Square}
          label={textOf(maximized ? 'win.restore' : 'win.maximize')}
          onClick={() => ignoreFailure(api.windowToggleMaximize())}
        />
        <IconButton
          className="window-close"
          icon={X}
          label={textOf('win.close')}
          onClick={() => ignoreFailure(api.windowClose())}
        />
      </div>
    </header>
  );
}
