#include "q7-content/folder/listing.hpp"

#include "q7-base/text.hpp"
#include "q7-content/kinds.hpp"
#include "q7-os/files.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <set>

namespace q7::content {
namespace {

/// In the order of their folders' names.
constexpr std::array listed_kinds{ContentKind::data_pack, ContentKind::mod, ContentKind::resource_pack,
                                  ContentKind::shader};

bool is_content(ContentKind kind, std::string_view name, const os::FileInfo& info)
{
    if (name.starts_with('.')) {
        return false;
    }
    if (info.is_dir()) {
        return kind != ContentKind::mod;
    }
    return info.is_file() &&
           text::ends_with_ignore_case(enabled_name(name), kind == ContentKind::mod ? ".jar" : ".zip");
}

std::vector<LocalFile> list_all(const fs::path& game_dir)
{
    std::vector<LocalFile> files;
    for (const auto kind : listed_kinds) {
        const auto folder = content_folder(kind);
        for (auto& entry : os::list_dir(game_dir / folder).value_or(std::vector<os::DirEntry>())) {
            const auto info = entry.info.is_symlink() ? os::file_info(entry.path).value_or(entry.info) : entry.info;
            if (is_content(kind, entry.name, info)) {
                files.push_back({
                    .name = fmt::format("{}/{}", folder, entry.name),
                    .path = std::move(entry.path),
                    .kind = kind,
                    .size = info.is_dir() ? 0 : info.size,
                    .modified = info.modified,
                    .enabled = !entry.name.ends_with(disabled_suffix),
                    .is_dir = info.is_dir(),
                    .is_link = entry.info.is_symlink(),
                });
            }
        }
    }
    return files;
}

} // namespace

std::string_view enabled_name(std::string_view name)
{
    return text::strip_suffix(name, disabled_suffix).value_or(name);
}

std::string switched_name(std::string_view name, bool enabled)
{
    return fmt::format("{}{}", enabled_name(name), enabled ? "" : disabled_suffix);
}

std::vector<LocalFile> list_content_files(const fs::path& game_dir, const Instance& instance)
{
    std::set<std::string_view> recorded;
    for (const auto& entry : instance.content) {
        recorded.insert(enabled_name(entry.file.str()));
    }
    auto files = list_all(game_dir);
    std::erase_if(files, [&](const LocalFile& file) { return recorded.contains(enabled_name(file.name)); });
    return files;
}

Result<LocalFile> find_content_file(const fs::path& game_dir, const Instance& instance, std::string_view file)
{
    const auto normal = normalize_rel_path(file);
    for (auto& local : list_content_files(game_dir, instance)) {
        if (text::to_valid_utf8(local.name) == file || (normal && local.name == normal->str())) {
            return std::move(local);
        }
    }
    return normal ? content_not_found(normal->str()) : normal.error();
}

ErrorInfo content_not_found(std::string_view file)
{
    return ErrorInfo(ErrorCode::not_found, "content not found").with_detail("file", file);
}

std::uint64_t content_file_names(const fs::path& game_dir)
{
    std::string listing;
    for (const auto& file : list_all(game_dir)) {
        listing += fmt::format("{}/{}/{}/", file.name, file.size, file.modified.time_since_epoch().count());
    }
    return std::hash<std::string>()(listing);
}

} // namespace q7::content
