import react from '@vitejs/plugin-react';
import { resolve } from 'node:path';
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
    rollupOptions: {
      input: { index: resolve(import.meta.dirname, 'index.html'), tool: resolve(import.meta.dirname, 'tool.html') },
    },
    chunkSizeWarningLimit: 1024,
  },
});
