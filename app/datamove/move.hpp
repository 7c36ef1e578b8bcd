#pragma once

// Moving everything the launcher keeps from one data folder to another.

#include "q7-base/enum.hpp"
#include "q7-base/error.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace q7::app {

enum class MoveMethod { rename, copy };
Q7_ENUM(MoveMethod, rename, copy);

struct MoveReport {
    MoveMethod method = MoveMethod::rename;
    /// Top-level entries moved.
    std::uint64_t entries = 0;
    /// Regular files moved or copied, and their size; symbolic links are not counted.
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    /// Copies that were made as hard links to the copied store's objects.
    std::uint64_t relinked = 0;
};

/// `MoveReport { method: "copy", entries: 3, files: 10, bytes: 2048, relinked: 0 }`, for the log.
std::string debug_text(const MoveReport& report);

/// Whether `target` may become the data folder in place of `current`: another folder, neither inside the other, with
/// no ":" in its path (that separates the paths the game is given), and missing or empty. A pointer file in the
/// default folder does not count as content, so that the data can move back there, nor what a move that ended
/// half-way left of its next text.
Result<void> check_data_dir_target(const fs::path& current, const fs::path& target, const fs::path& default_home);

/// What a move does once the data is whole in the target, and on its disk, before any of the old data goes: point the
/// next start at it.
using ArrivalStep = std::function<Result<void>()>;

/// Moves every top-level entry of `current` whose name is not in `left_out` (compared in any letter case) into
/// `target`. Within one file system each entry is renamed, and a failure renames the moved ones back. Across file
/// systems, or when `Q7_TEST_CROSS_DEVICE` is "1", the store is copied first, so that content files that still match
/// their object become hard links to the copy; the old data goes only once every file has arrived, is on the disk and
/// `arrived` has succeeded; renamed, the entries reach the disk before `arrived` runs, and go back when it fails.
/// Modes, times and symbolic links are kept. After any failure the data is whole in `current`, except for entries
/// that could not be renamed back: the error then has the reason `dataMovedNoPointer`, names the target in its detail
/// `dataDir` and those entries in `entries`.
Result<MoveReport> move_data_folder(const fs::path& current, const fs::path& target,
                                    const std::vector<std::string>& left_out, const fs::path& default_home,
                                    const ArrivalStep& arrived);

} // namespace q7::app
