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
    chunkSizeWarningLimit: 1024,
    rollupOptions: {
      input: { index: resolve(import.meta.dirname, 'index.html'), tool: resolve(import.meta.dirname, 'tool.html') },
      output: {
        // Each language's texts are one chunk, named by its code; English stays in the page's own.
        manualChunks: (id) => /\/i18n\/(?!en\/)([a-z]{2})\/[^/]+\.json$/.exec(id)?.[1],
      },
    },
  },
});
