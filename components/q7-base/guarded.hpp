#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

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
        /// For waiting on a condition variable.
        std::unique_lock<std::mutex>& held_lock() { return lock_; }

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

/// One mutex for each key: an instance's id, a folder, a digest.
class KeyedMutex {
public:
    /// Holds the key's mutex until it is destroyed.
    class [[nodiscard]] Lock {
    public:
        explicit Lock(std::shared_ptr<std::mutex> mutex) : mutex_(std::move(mutex)), lock_(*mutex_) {}
        Lock(Lock&&) = default;

    private:
        std::shared_ptr<std::mutex> mutex_;
        std::unique_lock<std::mutex> lock_;
    };

    Lock lock(std::string_view key);

private:
    Guarded<std::map<std::string, std::weak_ptr<std::mutex>>> mutexes_;
};

} // namespace q7
