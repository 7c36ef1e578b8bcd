#pragma once

#include "q7-base/text.hpp"
#include "q7-os/files.hpp"

namespace q7::os {

/// A file of "/proc" or "/sys" without white space at its ends; empty when it cannot be read.
inline std::string read_kernel_file(const fs::path& file)
{
    return std::string(text::trim(read_file(file).value_or("")));
}

} // namespace q7::os
