import './styles/index.css';

import { QueryClientProvider } from '@tanstack/react-query';
import { createRoot } from 'react-dom/client';
import { App } from './frame/App';
import { queryClient } from './stores/queryClient';
import { startTaskStore } from './stores/tasks';

startTaskStore();

createRoot(document.getElementById('root')!).render(
  <QueryClientProvider client={queryClient}>
    <App />
  </QueryClientProvider>,
);
