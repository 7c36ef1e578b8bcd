import '../styles/index.css';

import { createRoot } from 'react-dom/client';
import { ToolPage } from './ToolPage';

createRoot(document.getElementById('root')!).render(<ToolPage />);
