#pragma once

#include "q7-base/error.hpp"
#include "q7-os/file.hpp"

#include <optional>
#include <string>
#include <string_view>

/// A file is changed by writing beside it and renaming, so a reader sees the old content or the new, never a mix.
namespace q7::os {

/// Appends to the file name: "cache.json" with ".etag" is "cache.json.etag".
fs::path path_with_suffix(const fs::path& path, std::string_view suffix);

/// "<process id>-<n>", different at each call and between launchers.
std::string unique_name();

/// The target's path followed by ".<process id>-<n>.part".
fs::path part_path_for(const fs::path& target);

/// "<process id>-<n>.part": how the name of every part file and scratch folder of this process ends.
std::string part_name_end();

/// Whether `name` is "<target's name>.<process id>-<n>.part", as `part_path_for` names a part file, of any target or
/// of `target` alone, for a process that has ended: what a killed launcher left half made. The process id alone is
/// looked at, so one that a later process has taken keeps its leftovers a while.
bool is_abandoned_part(std::string_view name, std::optional<std::string_view> target = std::nullopt);

/// Whether `name` is a part file of this process, as `part_path_for` names one.
bool is_own_part(std::string_view name);

/// The same for "<prefix><process id>-<n>.part", as `ScratchDir` names its folders.
bool is_abandoned_scratch(std::string_view name, std::string_view prefix);

/// The next content of a file, under a part name beside it. Removes itself unless it is committed.
class PartFile {
public:
    /// Creates the target's missing parents too.
    static Result<PartFile> create(const fs::path& target, Mode mode = mode_default);

    PartFile(PartFile&& other) noexcept;
    PartFile& operator=(PartFile&&) = delete;
    ~PartFile();

    /// Open for reading and writing.
    File& file() { return file_; }
    const fs::path& path() const { return file_.path(); }

    /// Closes the part and renames it over the target. Nothing is forced to the disk.
    Result<void> commit();

private:
    PartFile(File file, fs::path target);

    File file_;
    fs::path target_;
    bool pending_ = true;
};

/// Makes `bytes` the content of `path`, creating missing parents. After a failure the old content stands and no part
/// file is left. With `mode_private` the content is at no time readable by other users. The content is on the disk
/// before the name leads to it, since what is written so is a record that every start reads.
Result<void> write_file_atomic(const fs::path& path, std::string_view bytes, Mode mode = mode_default);

/// The same for content that `produce` hands to a sink piece by piece. Its failure is passed on.
Result<void> write_stream_atomic(const fs::path& path, const std::function<Result<void>(const ByteSink&)>& produce,
                                 Mode mode = mode_default);

} // namespace q7::os
