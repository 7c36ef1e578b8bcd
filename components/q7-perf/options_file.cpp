/*
 * Reads the game's options into an ordered list of pairs and writes changes back by replacing the
 * whole file. `write_options_txt` starts from what `read_options_txt` returns, edits that list in
 * memory and puts the new text under a temporary name before renaming it. A failure before the
 * rename leaves the old file in place.
 */
#include "q7-perf/options_file.hpp"

#include "q7-base/text.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/file.hpp"
#include "q7-os/files.hpp"

#include <algorithm>

namespace q7::perf {

Result<std::vector<OptionLine>> read_options_txt(const fs::path& path)
{
    const auto bytes = TRY(os::read_file_if_exists(path)).value_or("");
    if (!text::is_valid_utf8(bytes)) {
        return ErrorInfo(ErrorCode::parse, "the options file is not UTF-8 text").with_detail("path", path.native());
    }
    std::vector<OptionLine> options;
    for (const auto line : text::lines(bytes)) {
        if (const auto option = text::split_once(line, ":")) {
            options.emplace_back(option->first, option->second);
        }
    }
    return options;
}

Result<std::uint64_t> write_options_txt(const fs::path& path,
                                        const std::map<std::string, std::optional<std::string>>& changes)
{
    auto options = TRY(read_options_txt(path));
    std::uint64_t changed = 0;
    for (const auto& [key, value] : changes) {
        // Finds the first line of a key; later lines with the same key stay as they are.
        const auto line = std::ranges::find(options, key, &OptionLine::first);
        if (line == options.end()) {
            if (value) {
                options.emplace_back(key, *value);
                ++changed;
            }
        } else if (!value) {
            options.erase(line);
            ++changed;
        } else if (line->second != *value) {
            // A line that already holds the wanted value is not counted, so the result can be 0
            // although the file is rewritten.
            line->second = *value;
            ++changed;
        }
    }
    std::string bytes;
    for (const auto& [key, value] : options) {
        bytes += key + ":" + value + "\n";
    }
    // Beside the target, so the rename stays within one folder.
    const auto temporary = os::path_with_suffix(path, ".q7tmp");
    // The player knows of the options file, not of the name it is written under.
    const auto io_error = [&](ErrorInfo error) {
        error.context["path"] = path.native();
        return error;
    };
    if (auto made = os::create_parent_dirs(path); !made) {
        return io_error(made.error());
    }
    auto file = os::File::create(temporary);
    if (!file) {
        return io_error(file.error());
    }
    if (auto written = file->write(bytes); !written) {
        return io_error(written.error());
    }
    // Closed before the rename, so an error that shows up only on closing still stops the old file
    // from being replaced.
    if (auto closed = file->close(); !closed) {
        return io_error(closed.error());
    }
    if (auto renamed = os::rename_path(temporary, path); !renamed) {
        return io_error(renamed.error());
    }
    return changed;
}

} // namespace q7::perf
