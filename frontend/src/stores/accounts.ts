import { queryOptions, useQuery } from '@tanstack/react-query';
import { api } from '../api/bridge';
import type { AccountsView, Settings } from '../api/generated';
import { invalidate, queryClient } from './queryClient';
import { keepSettings } from './settings';

export type Account = AccountsView['accounts'][number];

export const accountsQuery = queryOptions({
  queryKey: ['accounts'],
  queryFn: () => api.accountsList(),
  staleTime: Infinity,
});

export function useAccounts(): AccountsView | undefined {
  return useQuery(accountsQuery).data;
}

/** Takes in the answer of an account command. The settings' nick follows the active guest, so they are read again. */
export function keepAccounts(view: AccountsView): void {
  queryClient.setQueryData(accountsQuery.queryKey, view);
  void invalidate(['settings']);
}

/** Takes in the answer of `set_nick`, which also renames the active guest. */
export function keepNick(settings: Settings): void {
  keepSettings(settings);
  void invalidate(accountsQuery.queryKey);
}

export function displayName(account: Account): string {
  return account.nick || account.displayName || account.slug || 'KVN ID';
}

export function activeAccount(view: AccountsView | undefined): Account | undefined {
  return view?.accounts.find(({ id }) => id === view.active) ?? view?.accounts[0];
}

/** The account that the instance always plays as, if it has one of its own. */
export function boundAccount(view: AccountsView | undefined, instance: string | undefined): Account | undefined {
  return instance === undefined ? undefined : view?.accounts.find(({ id }) => id === view.byInstance[instance]);
}
