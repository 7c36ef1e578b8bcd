/*
 * Names, copies and deletes the world folders of an instance. A folder name from outside passes
 * `world_dir` before a path is built from it. A new world is first put together as a
 * `StagedWorld`, in a scratch folder within `saves`, and `place` then renames it to the first free
 * name. `create` comes first, then the content is written below `path`, and `place` comes last,
 * once.
 */
#include "q7-world/saves.hpp"

#include "q7-base/text.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-os/failure.hpp"
#include "q7-os/files.hpp"

#include <fmt/core.h>

namespace q7::world {

fs::path saves_dir(const fs::path& game_dir)
{
    return game_dir / "saves";
}

Result<fs::path> world_dir(const fs::path& game_dir, std::string_view dir)
{
    const auto name = TRY(normalize_rel_path(dir));
    // Normalizing comes first: "A/" is the single name "A" by now, whereas "A/b" still has its
    // slash and is refused.
    if (name.str().contains('/')) {
        return ErrorInfo(ErrorCode::unsafe_path, "world folder must be a single name").with_detail("dir", dir);
    }
    return saves_dir(game_dir) / name;
}

bool is_world_data(const os::TreeEntry& entry)
{
    // An entry that is neither folder nor regular file, such as a symbolic link, is left out.
    return entry.info.is_dir() || (entry.info.is_file() && entry.name != "session.lock");
}

std::string plain_world_folder(std::string_view wanted)
{
    constexpr std::size_t max_length = 48;
    std::string plain;
    // Goes on by whole characters but looks at the first byte: "Ü" has two bytes and becomes one
    // "_", so "Über!" gives "_ber_". The result has one byte per character, and the cut below
    // cannot split one.
    for (; !wanted.empty(); text::pop_char(wanted)) {
        plain += text::has_char_outside(wanted.substr(0, 1), " -") ? '_' : wanted.front();
    }
    // Trimmed after the cut too: a name that ends in a blank could not be backed up or deleted.
    const auto name = text::trim_end(text::trim_start(plain).substr(0, max_length));
    return name.empty() ? "World" : std::string(name);
}

namespace {

std::string numbered(const std::string& wanted, unsigned number)
{
    return number == 1 ? wanted : fmt::format("{} ({})", wanted, number);
}

/// The name that `StagedWorld::place` would take now.
std::string free_name(const fs::path& saves, const std::string& wanted)
{
    for (unsigned number = 1;; ++number) {
        // A name whose look-up fails counts as free. It only serves a message, since it may be
        // taken a moment later.
        if (auto name = numbered(wanted, number); !os::link_info(saves / name)) {
            return name;
        }
    }
}

} // namespace

Result<StagedWorld> StagedWorld::create(const fs::path& game_dir)
{
    // Made inside `saves` so that `place` can rename: a rename does not work across file systems.
    StagedWorld staged(TRY(os::ScratchDir::create(saves_dir(game_dir), ".staged-")));
    TRY(os::create_dirs(staged.path()));
    return staged;
}

fs::path StagedWorld::path() const
{
    // One level below the scratch folder, so that the world can be moved out while the scratch
    // folder itself stays behind.
    return scratch_.path() / "world";
}

Result<std::string> StagedWorld::place(const std::string& wanted)
{
    for (unsigned number = 1;; ++number) {
        auto name = numbered(wanted, number);
        // Trying the rename is the test for a free name. Looking first and moving then would let
        // two placements at once choose the same one.
        const auto moved = os::rename_no_replace(path(), scratch_.path().parent_path() / name);
        // Only a taken name leads to the next number; another failure would repeat for ever and is
        // returned.
        if (!os::failed_with(moved, std::errc::file_exists)) {
            TRY(moved);
            return name;
        }
    }
}

Result<std::string> copy_world_dir(const fs::path& game_dir, std::string_view dir, const fs::path& target_game_dir,
                                   const std::stop_token& stop)
{
    const auto source = TRY(world_dir(game_dir, dir));
    auto copy = TRY(StagedWorld::create(target_game_dir));
    if (auto copied = os::copy_tree(source, copy.path(), {.include = is_world_data, .stop = stop}); !copied) {
        // Named by the folder that the copy was to become: the one it was made in is hidden, and gone.
        const auto saves = saves_dir(target_game_dir);
        return std::move(copied.error()).with_detail("path", saves / free_name(saves, source.filename()));
    }
    // Within one instance the original still holds its name, so the copy of "A" becomes "A (2)" or
    // a later number.
    return copy.place(source.filename());
}

Result<void> delete_world_dir(const fs::path& game_dir, std::string_view dir, const std::stop_token& stop)
{
    const auto world = TRY(world_dir(game_dir, dir));
    // Makes a missing world an error before the removal starts.
    TRY(os::link_info(world));
    return os::remove_tree(world, stop);
}

} // namespace q7::world
