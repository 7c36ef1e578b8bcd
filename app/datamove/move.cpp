#include "app/datamove/move.hpp"

#include "app/startup/data_dir.hpp"
#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-model/instance.hpp"
#include "q7-model/paths.hpp"
#include "q7-net/hash.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/failure.hpp"
#include "q7-os/files.hpp"
#include "q7-os/json_file.hpp"
#include "q7-os/links.hpp"
#include "q7-os/tree.hpp"

#include <algorithm>
#include <map>
#include <ranges>

namespace q7::app {
namespace {

constexpr std::string_view store_name = "store";
constexpr std::size_t sha1_digits = 40;

bool nested(std::string_view outer, std::string_view inner)
{
    return inner.starts_with(outer) && inner.size() > outer.size() && (outer.empty() || inner[outer.size()] == '/');
}

/// What the copy needs to know of the instances' content: the path below the data folder of every recorded file,
/// with the object it was made from.
using RelinkMap = std::map<std::string, std::string, std::less<>>;

RelinkMap relink_map(const fs::path& current)
{
    RelinkMap map;
    const DataPaths paths(current);
    for (const auto& entry : os::list_dir(paths.instances_dir()).value_or(std::vector<os::DirEntry>{})) {
        const auto instance = os::read_json_file<Instance>(entry.path / "instance.json");
        if (!instance || !entry.info.is_dir()) {
            continue;
        }
        const auto game = fs::path("instances") / entry.name / "minecraft";
        for (const auto& content : instance->content) {
            const auto file = (game / content.file).native();
            map.emplace(file, content.sha1);
            if (!content.enabled) {
                map.emplace(file + ".disabled", content.sha1);
            }
        }
    }
    return map;
}

struct Counters {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    std::uint64_t relinked = 0;
};

/// Regular files below `root`, and their size; links are not followed.
void count_tree(const fs::path& root, Counters& counts)
{
    for (const auto& entry : os::list_dir(root).value_or(std::vector<os::DirEntry>{})) {
        if (entry.info.is_dir()) {
            count_tree(entry.path, counts);
        } else if (entry.info.is_file()) {
            ++counts.files;
            counts.bytes += entry.info.size;
        }
    }
}

class TreeCopy {
public:
    TreeCopy(const fs::path& current, const fs::path& target)
        : map_(relink_map(current)),
          old_objects_(DataPaths(current).store_objects_dir()),
          new_objects_(DataPaths(target).store_objects_dir())
    {
    }

    Result<void> copy_entry(const os::DirEntry& entry, const fs::path& to, const fs::path& rel)
    {
        if (entry.info.is_symlink()) {
            return os::create_symlink(TRY(os::read_link(entry.path)), to);
        }
        if (entry.info.is_file()) {
            return copy_file(entry, to, rel);
        }
        if (!entry.info.is_dir()) {
            return {};
        }
        TRY(os::create_dirs(to));
        for (const auto& child : TRY(os::list_dir(entry.path))) {
            TRY(copy_entry(child, to / child.name, rel / child.name));
        }
        // After the content, which would change the time again.
        TRY(os::set_mode(to, entry.info.mode));
        return os::set_modified(to, entry.info.modified);
    }

    const Counters& counts() const { return counts_; }

private:
    Result<void> copy_file(const os::DirEntry& entry, const fs::path& to, const fs::path& rel)
    {
        ++counts_.files;
        counts_.bytes += entry.info.size;
        if (const auto object = same_object(entry, rel)) {
            if (os::create_hard_link(*object, to)) {
                ++counts_.relinked;
                return {};
            }
        }
        TRY(os::copy_regular_file(entry.path, to));
        return {};
    }

    /// The copied store's object that the file still matches. A file that the player has replaced since it was
    /// installed no longer does, and is copied as it is.
    std::optional<fs::path> same_object(const os::DirEntry& entry, const fs::path& rel) const
    {
        const auto found = map_.find(rel.native());
        if (found == map_.end() || found->second.size() != sha1_digits) {
            return std::nullopt;
        }
        const auto& sha1 = found->second;
        auto object = new_objects_ / sha1.substr(0, 2) / sha1;
        const auto info = os::file_info(object);
        if (!info || !info->is_file() || info->size != entry.info.size) {
            return std::nullopt;
        }
        if (os::same_file(entry.path, old_objects_ / sha1.substr(0, 2) / sha1)) {
            return object;
        }
        const auto hashed = net::hash_file(entry.path);
        if (!hashed || !text::equals_ignore_case(hashed->hashes.sha1.value_or(""), sha1)) {
            return std::nullopt;
        }
        return object;
    }

    RelinkMap map_;
    fs::path old_objects_;
    fs::path new_objects_;
    Counters counts_;
};

ErrorInfo entry_failure(ErrorInfo error, const fs::path& entry, const fs::path& target)
{
    return std::move(error).with_detail("path", entry).with_detail("to", target);
}

enum class RenameOutcome { moved, other_file_system };

/// Renames moved entries back from the target, last first, and gives the names of those that stay there.
std::vector<std::string> rename_back(std::span<const os::DirEntry> moved, const fs::path& target)
{
    std::vector<std::string> stayed;
    for (const auto& back : std::views::reverse(moved)) {
        if (!log::if_failed(os::rename_no_replace(target / back.name, back.path), "moving data back")) {
            stayed.push_back(back.name);
        }
    }
    return stayed;
}

/// Renames the entries one by one. When one fails, those already moved go back.
Result<RenameOutcome> rename_all(const std::vector<os::DirEntry>& entries, const fs::path& target)
{
    for (std::size_t done = 0; done < entries.size(); ++done) {
        const auto& entry = entries[done];
        auto renamed = os::rename_no_replace(entry.path, target / entry.name);
        if (renamed) {
            continue;
        }
        std::ignore = rename_back(std::span(entries).first(done), target);
        if (os::failed_with(renamed, std::errc::cross_device_link)) {
            return RenameOutcome::other_file_system;
        }
        return entry_failure(std::move(renamed.error()), entry.path, target);
    }
    return RenameOutcome::moved;
}

Result<Counters> copy_all(std::vector<os::DirEntry> entries, const fs::path& current, const fs::path& target)
{
    // The store goes first, so that the instances' content can become links to its copy.
    std::ranges::stable_partition(entries, [](const os::DirEntry& entry) { return entry.name == store_name; });
    TreeCopy copy(current, target);
    for (const auto& entry : entries) {
        if (auto copied = copy.copy_entry(entry, target / entry.name, entry.name); !copied) {
            for (const auto& made : entries) {
                std::ignore = os::remove_tree(target / made.name);
            }
            return entry_failure(std::move(copied.error()), entry.path, target);
        }
    }
    return copy.counts();
}

/// The renamed entries go back when the next start cannot be pointed at them; those that cannot are named in the
/// error, which says where they are.
ErrorInfo take_renames_back(ErrorInfo cause, const std::vector<os::DirEntry>& entries, const fs::path& target)
{
    const auto stayed = rename_back(entries, target);
    if (stayed.empty()) {
        return cause;
    }
    return ErrorInfo(cause.code, fmt::format("some of the data is now in {}, but the next start would not find it: {}",
                                             target.native(), cause.message))
        .with_detail("reason", "dataMovedNoPointer")
        .with_detail("dataDir", target)
        .with_detail("entries", text::join(stayed, ", "));
}

} // namespace

std::string debug_text(const MoveReport& report)
{
    return fmt::format("MoveReport {{ method: \"{}\", entries: {}, files: {}, bytes: {}, relinked: {} }}",
                       enum_name(report.method), report.entries, report.files, report.bytes, report.relinked);
}

Result<void> check_data_dir_target(const fs::path& current, const fs::path& target, const fs::path& default_home)
{
    const auto from = normalize_path_key(current);
    const auto to = normalize_path_key(target);
    if (from == to) {
        return ErrorInfo::refusal("sameDataDir", "this is already the data folder");
    }
    if (nested(from, to) || nested(to, from)) {
        return ErrorInfo::refusal("nestedDataDir",
                                  "the new folder can't be inside the current data folder (or the other way round)");
    }
    if (to.contains(':')) {
        return ErrorInfo::refusal("colonDataDir", "the folder's path can't contain \":\"").with_detail("path", target);
    }
    if (!os::name_taken(target)) {
        return {};
    }
    const auto entries = os::list_dir(target);
    const bool is_default = to == normalize_path_key(default_home);
    const auto counts = [&](const os::DirEntry& entry) {
        return !is_default ||
               (entry.name != data_pointer_file && !os::is_abandoned_part(entry.name, data_pointer_file));
    };
    if (!entries || std::ranges::any_of(*entries, counts)) {
        return ErrorInfo::refusal("dataDirNotEmpty", "pick an empty folder").with_detail("path", target);
    }
    return {};
}

Result<MoveReport> move_data_folder(const fs::path& current, const fs::path& target,
                                    const std::vector<std::string>& left_out, const fs::path& default_home,
                                    const ArrivalStep& arrived)
{
    const bool force_copy = os::env("Q7_TEST_CROSS_DEVICE") == "1";
    TRY(check_data_dir_target(current, target, default_home));
    TRY(os::create_dirs(target));

    auto entries = TRY(os::list_dir(current));
    std::erase_if(entries, [&](const os::DirEntry& entry) {
        return std::ranges::any_of(left_out,
                                   [&](const std::string& name) { return text::equals_ignore_case(entry.name, name); });
    });
    Counters expected;
    for (const auto& entry : entries) {
        if (entry.info.is_dir()) {
            count_tree(entry.path, expected);
        } else if (entry.info.is_file()) {
            ++expected.files;
            expected.bytes += entry.info.size;
        }
    }

    MoveReport report{.entries = entries.size(), .files = expected.files, .bytes = expected.bytes};
    if (!force_copy) {
        // What else waits for the disk is written while nothing has moved, so that the sync after the renames has only
        // them to write: until the pointer follows, a power loss or a killed launcher would leave the data where no
        // start looks.
        TRY(os::sync_file_system(target));
    }
    if (!force_copy && TRY(rename_all(entries, target)) == RenameOutcome::moved) {
        // The renames reach the disk before the pointer to them does.
        auto pointed = os::sync_file_system(target);
        if (pointed) {
            pointed = arrived();
        }
        if (!pointed) {
            return take_renames_back(std::move(pointed.error()), entries, target);
        }
        return report;
    }

    const auto copied = TRY(copy_all(entries, current, target));
    const auto drop_copy = [&] {
        for (const auto& entry : entries) {
            std::ignore = os::remove_tree(target / entry.name);
        }
    };
    if (copied.files != expected.files) {
        drop_copy();
        return ErrorInfo(ErrorCode::io, "copy incomplete — the old data was kept")
            .with_detail("expected", expected.files)
            .with_detail("copied", copied.files);
    }
    // Once the next start looks there, the copy is the only one that counts.
    auto landed = os::sync_file_system(target);
    if (landed) {
        landed = arrived();
    }
    if (!landed) {
        drop_copy();
        return std::move(landed.error());
    }
    for (const auto& entry : entries) {
        log::if_failed(os::remove_tree(entry.path), "removing the moved data");
    }
    report.method = MoveMethod::copy;
    report.files = copied.files;
    report.bytes = copied.bytes;
    report.relinked = copied.relinked;
    return report;
}

} // namespace q7::app
