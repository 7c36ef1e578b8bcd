#pragma once

// Lists and maps as the catalogs' requests and answers need them.

#include "q7-base/error.hpp"

#include <algorithm>
#include <vector>

namespace q7::content {

template <class List, class Item>
bool contains(const List& list, const Item& item)
{
    return std::find(std::begin(list), std::end(list), item) != std::end(list);
}

template <class List, class Other>
bool share_any(const List& list, const Other& other)
{
    return std::ranges::any_of(list, [&](const auto& item) { return contains(other, item); });
}

/// Null when `map` has no such key.
template <class Map, class Key>
const typename Map::mapped_type* value_at(const Map& map, const Key& key)
{
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

template <class T>
void append(std::vector<T>& list, std::vector<T> more)
{
    std::ranges::move(more, std::back_inserter(list));
}

template <class T>
void sort_unique(std::vector<T>& list)
{
    std::ranges::sort(list);
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

template <class T>
void keep_first(std::vector<T>& list, std::size_t count)
{
    list.erase(list.begin() + std::min(count, list.size()), list.end());
}

/// Asks for `ids` so many at a time and joins the answers. The first failure is the result.
template <class Id, class Fetch>
auto fetch_in_batches(const std::vector<Id>& ids, std::size_t batch_size, const Fetch& fetch) -> decltype(fetch(ids))
{
    typename decltype(fetch(ids))::value_type all;
    for (std::size_t start = 0; start < ids.size(); start += batch_size) {
        const auto end = std::min(start + batch_size, ids.size());
        append(all, TRY(fetch(std::vector<Id>(ids.begin() + start, ids.begin() + end))));
    }
    return all;
}

} // namespace q7::content
