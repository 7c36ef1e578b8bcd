#pragma once

#include <cstdint>
#include <functional>

namespace q7::test {

/// How many MiB above the present resident size `work` takes this process at its highest; what earlier tests held
/// does not hide it.
std::uint64_t peak_growth_mib(const std::function<void()>& work);

} // namespace q7::test
