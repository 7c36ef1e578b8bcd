import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';

export default defineConfig({
  plugins: [react()],
  publicDir: false,
  cacheDir: '../build/vite',
  build: {
    outDir: '../build/frontend',
    emptyOutDir: true,
    target: 'safari17.4',
    cssCodeSplit: false,
    // The content security policy admits fonts from our own origin only, so none may become a data URL.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
    chunkSizeWarningLimit: 1024,
  },
});
