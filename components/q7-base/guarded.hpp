#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace q7 {

/// Data that threads share: it is handed out only under its lock.
///
///     games.lock()->erase(id);
template <class T>
class Guarded {
public:
    template <class Data>
    class [[nodiscard]] Access {
    public:
        Access(std::mutex& mutex, Data& data) : lock_(mutex), data_(data) {}

        Data& operator*() const { return data_; }
        Data* operator->() const { return &data_; }

    private:
        std::unique_lock<std::mutex> lock_;
        Data& data_;
    };

    Guarded() = default;
    explicit Guarded(T data) : data_(std::move(data)) {}

    Access<T> lock() { return {mutex_, data_}; }
    Access<const T> lock() const { return {mutex_, data_}; }
    T copy() const { return *lock(); }

private:
    mutable std::mutex mutex_;
    T data_ = T();
};

/// A value that its first user computes while later ones wait.
template <class T>
class Lazy {
public:
    template <class Compute>
    T& get(Compute&& compute)
    {
        const auto value = value_.lock();
        if (!value->has_value()) {
            value->emplace(std::forward<Compute>(compute)());
        }
        return **value;
    }

private:
    Guarded<std::optional<T>> value_;
};

/// One mutex for each key: an instance's id, a folder, a digest. A key's mutex lives while somebody holds or awaits
/// it; the count of those is kept under the table's own lock, so that a mutex made again for a key is made only after
/// its last holder let the old one go.
class KeyedMutex {
    struct Slot {
        std::mutex mutex;
        std::size_t users = 0;
    };
    using Slots = std::map<std::string, Slot, std::less<>>;

public:
    /// Holds the key's mutex until it is destroyed.
    class [[nodiscard]] Lock {
    public:
        Lock(Lock&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)), slot_(other.slot_) {}
        Lock& operator=(Lock&&) = delete;
        ~Lock();

    private:
        friend class KeyedMutex;
        Lock(KeyedMutex& owner, Slots::iterator slot);

        KeyedMutex* owner_;
        Slots::iterator slot_;
    };

    Lock lock(std::string_view key);

private:
    Guarded<Slots> slots_;
};

} // namespace q7
