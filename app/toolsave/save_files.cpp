#include "app/toolsave/save_files.hpp"

#include "app/toolsave/save_kinds.hpp"
#include "q7-base/scope_exit.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/failure.hpp"
#include "q7-os/files.hpp"
#include "q7-os/tree.hpp"

namespace q7::app {
namespace {

fs::path part_path(const fs::path& folder, std::string_view name)
{
    return folder / ("." + std::string(name) + ".q7part");
}

/// Renames `part` to the first free name, asking again whenever a racing save took the one picked.
Result<fs::path> place_part(const fs::path& folder, std::string_view name, const fs::path& part, bool function_style)
{
    for (;;) {
        auto target = folder / unique_file_name(folder, name, function_style);
        const auto moved = os::rename_no_replace(part, target);
        if (!os::failed_with(moved, std::errc::file_exists)) {
            TRY(moved);
            return target;
        }
    }
}

} // namespace

Result<fs::path> write_unique_file(const fs::path& folder, std::string_view name, std::string_view bytes,
                                   bool function_style)
{
    TRY(os::create_dirs(folder));
    const auto part = part_path(folder, unique_file_name(folder, name, function_style));
    const ScopeExit remove_part([&] { (void)os::remove_file_if_exists(part); });
    auto file = TRY(os::File::create_new(part));
    TRY(file.write(bytes));
    TRY(file.close());
    return place_part(folder, name, part, function_style);
}

Result<fs::path> move_unique_file(const fs::path& folder, std::string_view name, const fs::path& source,
                                  bool function_style)
{
    TRY(os::create_dirs(folder));
    auto moved = place_part(folder, name, source, function_style);
    if (!os::failed_with(moved, std::errc::cross_device_link)) {
        return moved;
    }
    auto copied = TRY(copy_unique_file(folder, name, source, function_style));
    (void)os::remove_file(source);
    return copied;
}

Result<fs::path> copy_unique_file(const fs::path& folder, std::string_view name, const fs::path& source,
                                  bool function_style)
{
    TRY(os::create_dirs(folder));
    const auto part = part_path(folder, unique_file_name(folder, name, function_style));
    const ScopeExit remove_part([&] { (void)os::remove_file_if_exists(part); });
    TRY(os::copy_regular_file(source, part));
    return place_part(folder, name, part, function_style);
}

std::optional<std::string> game_relative_path(const fs::path& file, const fs::path& game_dir)
{
    if (!os::is_within(file, game_dir)) {
        return std::nullopt;
    }
    return file.lexically_relative(game_dir).generic_string();
}

} // namespace q7::app
