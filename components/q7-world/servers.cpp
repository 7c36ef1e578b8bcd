/*
 * Reads and changes the server list in `servers.dat`, an NBT file. The three changes pass a
 * function to `change_servers`, which reads the file, moves the list out of the root, applies the
 * function, puts the list back and writes the file whole. An error before the write leaves the
 * file untouched. Two changes at once would each start from the same old list and one would be
 * lost, so they have to take turns.
 */
#include "q7-world/servers.hpp"

#include "q7-base/text.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"
#include "q7-world/nbt.hpp"

#include <algorithm>
#include <span>

namespace q7::world {
namespace {

constexpr std::size_t max_address_bytes = 255;
constexpr std::string_view file_name = "servers.dat";

using Servers = std::vector<NbtTag>;

Result<NbtTag> read_server_dat(const fs::path& game_dir)
{
    auto root = read_nbt_file(game_dir / file_name);
    // Only a missing file counts as an empty list. A broken one stays an error, or the next change
    // would overwrite it.
    if (failed_with(root, ErrorCode::not_found)) {
        return NbtCompound();
    }
    return root;
}

/// The servers as they stand in the file: a long list is looked at in place, never copied.
std::span<const NbtTag> server_list_of(const NbtTag& root)
{
    // The span points into `root`, which has to outlive it.
    const auto* list = std::get_if<NbtList>(&root["servers"]);
    return list ? std::span(list->items) : std::span<const NbtTag>();
}

/// Moved out of the file's root, which gets them back once changed.
Servers take_server_list(NbtTag& root)
{
    auto* entries = std::get_if<NbtCompound>(&root);
    if (entries == nullptr) {
        return {};
    }
    const auto found = std::ranges::find(*entries, "servers", &NbtEntry::name);
    auto* list = found == entries->end() ? nullptr : std::get_if<NbtList>(&found->value);
    return list ? std::move(list->items) : Servers();
}

Result<void> change_servers(const fs::path& game_dir, const std::function<Result<void>(Servers&)>& change)
{
    auto root = TRY(read_server_dat(game_dir));
    auto servers = take_server_list(root);
    // Returning here drops the changed copy in memory; nothing has been written yet.
    TRY(change(servers));
    // Sets the item type as well, since an empty list may have come with another one.
    root.set("servers", NbtList{NbtTag::compound_id, std::move(servers)});

    // The copy of the old file is an extra: its failure, as when there is no file yet, does not
    // stop the write.
    const auto file = game_dir / file_name;
    (void)os::copy_regular_file(file, os::path_with_suffix(file, "_old"));
    return os::write_file_atomic(file, write_nbt(root, Compression::none));
}

Result<Servers::iterator> find_server(Servers& servers, std::size_t index)
{
    // Also covers the empty list, where even index 0 is refused. The iterator holds only until the
    // list changes.
    if (index >= servers.size()) {
        return ErrorInfo(ErrorCode::not_found, "server not found").with_detail("index", index);
    }
    return servers.begin() + static_cast<std::ptrdiff_t>(index);
}

std::string trimmed(std::string_view typed)
{
    return std::string(text::trim(typed));
}

} // namespace

Result<void> check_server_address(std::string_view address)
{
    // Looks at characters and not bytes, so a no-break space (U+00A0) is refused as well.
    const auto is_refused = [](char32_t c) {
        return text::is_unicode_space(c) || text::is_control(c) || c == U'/' || c == U'\\';
    };
    // Nothing is trimmed here: " a" is refused. The limit is in bytes, so 255 pass and 256 do not.
    if (address.empty() || address.size() > max_address_bytes ||
        std::ranges::any_of(text::to_chars(address), is_refused)) {
        return ErrorInfo::refusal("badAddress", "enter a server address like play.example.com or 1.2.3.4:25565");
    }
    return {};
}

Result<std::vector<ServerEntry>> read_server_list(const fs::path& game_dir)
{
    std::vector<ServerEntry> entries;
    // `root` is declared in the loop's head to live as long as the span over its list.
    for (const auto root = TRY(read_server_dat(game_dir)); const auto& server : server_list_of(root)) {
        // A tag without a name or address still gives an entry; skipping it would shift the
        // indexes that edits and removals use.
        entries.push_back({
            .name = server["name"].text().value_or(""),
            .ip = server["ip"].text().value_or(""),
            .icon = server["icon"].text(),
            .hidden = server["hidden"].flag(),
        });
    }
    return entries;
}

Result<void> add_server_entry(const fs::path& game_dir, std::string_view name, std::string_view address)
{
    return change_servers(game_dir, [&](Servers& servers) -> Result<void> {
        // A list holds one type of tag: a server among anything else would make the file unreadable.
        if (!servers.empty() && servers.front().index() != NbtTag::compound_id) {
            return ErrorInfo(ErrorCode::parse, "broken NBT: the server list holds no servers")
                .with_detail("path", game_dir / file_name);
        }
        // Goes to the end, so the indexes of the others stay valid.
        servers.emplace_back(NbtCompound{{"ip", trimmed(address)}, {"name", trimmed(name)}});
        return {};
    });
}

Result<void> edit_server_entry(const fs::path& game_dir, std::size_t index, std::string_view name,
                               std::string_view address)
{
    return change_servers(game_dir, [&](Servers& servers) -> Result<void> {
        const auto server = TRY(find_server(servers, index));
        // Compared before the new address is set below, and with case: "a.example" to "A.example"
        // drops the icon, a mere change of name keeps it. Other tags of the server are not
        // touched.
        if ((*server)["ip"].text() != trimmed(address)) {
            server->erase("icon");
        }
        server->set("name", trimmed(name));
        server->set("ip", trimmed(address));
        return {};
    });
}

Result<void> remove_server_entry(const fs::path& game_dir, std::size_t index)
{
    return change_servers(game_dir, [&](Servers& servers) -> Result<void> {
        // A bad index returns before anything is erased. The entries behind the removed one move
        // down by one.
        servers.erase(TRY(find_server(servers, index)));
        return {};
    });
}

} // namespace q7::world
