/*
 * Ties a file descriptor to an object that closes it at its end, and that can be moved but not
 * copied.
 */
#pragma once

#include <utility>

namespace q7::os {

/// Owns one file descriptor, or none.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int number) : number_(number) {}
    Descriptor(Descriptor&& other) noexcept : number_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor();

    int get() const { return number_; }
    // Whoever takes the number must close it, as this object then holds none.
    int release() { return std::exchange(number_, none); }
    explicit operator bool() const { return number_ != none; }

private:
    static constexpr int none = -1;
    int number_ = none;
};

} // namespace q7::os
