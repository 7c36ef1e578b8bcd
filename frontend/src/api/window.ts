import { invoke } from './bridge';
import { ignoreFailure } from './errors';

/** The operations of the window that shows this page. The shell answers them itself. */
export const appWindow = {
  minimize: () => ignoreFailure(invoke('window_minimize')),
  toggleMaximize: () => ignoreFailure(invoke('window_toggle_maximize')),
  close: () => ignoreFailure(invoke('window_close')),
  startDrag: () => ignoreFailure(invoke('window_start_drag')),
  isMaximized: () => invoke<boolean>('window_is_maximized'),
};
