import { QueryClientProvider } from '@tanstack/react-query';
import { renderToStaticMarkup } from 'react-dom/server';
import { expect, it } from 'vitest';
import { fakeBackEnd, refusal } from '../../../../../tests/support/fakeBackEnd';
import type { ServerView } from '../../../api/generated';
import { queryClient } from '../../../stores/queryClient';
import { hostStatusQuery } from './queries';
import { ServerConsole } from './ServerConsole';

it('keeps the lines of the last read and shows why the next one failed', async () => {
  const back = fakeBackEnd();
  back.answer('host_status', { lines: ['Done (0.1s)!'], running: true }, refusal('serverGone'));
  const poll = () => queryClient.fetchQuery({ ...hostStatusQuery('paper'), staleTime: 0, retry: false });
  await poll();
  await expect(poll()).rejects.toMatchObject({ message: 'serverGone' });

  const shown = renderToStaticMarkup(
    <QueryClientProvider client={queryClient}>
      <ServerConsole server={{ id: 'paper', running: true } as ServerView} />
    </QueryClientProvider>,
  );
  expect(shown).toContain('Done (0.1s)!');
  expect(shown).toMatch(/role="alert"[^>]*>.*Something went wrong/);
});
