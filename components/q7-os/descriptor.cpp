/*
 * Closes descriptors when their owner is destroyed or given another.
 */
#include "q7-os/descriptor.hpp"

#include <unistd.h>

namespace q7::os {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    // The old number moves into a temporary that closes it; self-assignment keeps the number open.
    const Descriptor replaced(std::exchange(number_, other.release()));
    return *this;
}

Descriptor::~Descriptor()
{
    if (number_ != none) {
        ::close(number_);
    }
}

} // namespace q7::os
