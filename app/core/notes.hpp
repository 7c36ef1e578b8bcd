#pragma once

#include "app/core/jobs.hpp"

namespace q7::app {

/// `notes`, and then a "warn:" item for each of `warnings`.
inline Notes with_warnings(Notes notes, const std::vector<std::string>& warnings)
{
    for (const auto& warning : warnings) {
        notes.push_back("warn:" + warning);
    }
    return notes;
}

} // namespace q7::app
