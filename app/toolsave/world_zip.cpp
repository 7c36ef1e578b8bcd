/*
 * Turns a ZIP into a new world folder, and tells whether a file is a mod. For a world,
 * find_world_root first goes over the names and declared sizes, unpack_world then streams the
 * files into a staged folder, and placing that folder under its final name comes last. The
 * variants for bytes and for a file open the archive and then share this path. The mod check looks
 * at the first bytes before it opens the archive at all.
 */
#include "app/toolsave/world_zip.hpp"

#include "app/toolsave/save_kinds.hpp"
#include "q7-base/clean.hpp"
#include "q7-base/text.hpp"
#include "q7-base/units.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"
#include "q7-world/saves.hpp"

#include <array>
#include <functional>

namespace q7::app {
namespace {

constexpr std::size_t max_entries = 200'000;
constexpr std::uint64_t max_world_bytes = 2 * GiB;
constexpr std::size_t max_folder_bytes = 240;

constexpr std::array<std::string_view, 5> mod_markers = {"fabric.mod.json", "quilt.mod.json", "META-INF/mods.toml",
                                                         "META-INF/neoforge.mods.toml", "mcmod.info"};

ErrorInfo unsafe_entry()
{
    return save_error("rejected", "unsafe path in the world zip");
}

ErrorInfo too_large_world()
{
    return save_error("too_large", "world is too large");
}

/// Where the world lies in the archive: "" for its root, else its folder and "/".
Result<std::string> find_world_root(const archive::ZipReader& zip)
{
    std::optional<std::string> root;
    std::uint64_t declared = 0;
    // Does not stop at the first match, because the loop also checks the name of each entry and
    // adds up the declared sizes.
    for (const auto& entry : zip.entries()) {
        const auto stored = text::trim_end(entry.name, "/");
        if (stored.empty()) {
            continue;
        }
        const auto name = normalize_rel_path(stored);
        if (!name) {
            return unsafe_entry();
        }
        declared += entry.size;
        if (declared > max_world_bytes) {
            return too_large_world();
        }
        // A level file at the top wins, even over a folder found earlier. Otherwise the first
        // folder counts: "A/level.dat" gives "A/", while "A/B/level.dat" is passed over as too
        // deep.
        if (name->str() == world::level_file) {
            root = "";
        } else if (const auto folder = text::strip_suffix(name->str(), "/level.dat");
                   folder && !folder->contains('/') && !root) {
            root = std::string(*folder) + "/";
        }
    }
    if (!root) {
        return save_error("rejected", "this zip is not a Java world (no level.dat)");
    }
    return *root;
}

std::string wanted_world_name(std::string_view root, std::string_view file_name)
{
    std::string_view wanted = root.empty() ? file_name : text::trim_end(root, "/");
    if (root.empty()) {
        // A loop, since the ending may be doubled: "Base.zip.zip" becomes "Base". A folder's name
        // is left as it is.
        while (wanted.ends_with(".zip")) {
            wanted.remove_suffix(4);
        }
        while (wanted.ends_with(".ZIP")) {
            wanted.remove_suffix(4);
        }
    }
    const auto plain = text::strip_unsafe_name_chars(wanted);
    auto name = text::trim(text::trim(text::trim(plain), "."));
    name = text::first_bytes(name, max_folder_bytes);
    // The cut counts bytes and may split a character. With 239 ASCII letters and a two-byte
    // letter, the cut at 240 keeps half of that letter, and this loop drops it to leave 239.
    while (!name.empty() && !text::is_valid_utf8(name)) {
        name.remove_suffix(1);
    }
    // Trimmed again, because the cut may have left a space or a dot at the end.
    name = text::trim(text::trim(text::trim(name), "."));
    return name.empty() ? "World" : std::string(name);
}

/// Counts what is written as well as what is declared: a damaged archive must not outgrow its own sizes.
Result<void> unpack_world(archive::ZipReader& zip, std::string_view root, const fs::path& into,
                          const std::stop_token& stop)
{
    std::uint64_t written = 0;
    for (const auto& entry : zip.entries()) {
        // Folder entries are skipped, so an empty folder in the archive is not created.
        if (entry.name.ends_with('/') || entry.name.ends_with('\\')) {
            continue;
        }
        const auto name = normalize_rel_path(entry.name);
        if (!name) {
            return unsafe_entry();
        }
        // With the root "A/", "A/region/x" becomes "region/x" and a "readme.txt" beside the folder
        // is left out. An empty root keeps each file under its whole name.
        const auto inside = text::strip_prefix(name->str(), root);
        if (!inside || inside->empty()) {
            continue;
        }
        const auto relative = normalize_rel_path(*inside);
        if (!relative) {
            return unsafe_entry();
        }
        TRY(os::write_stream_atomic(into / *relative, [&](const os::ByteSink& sink) {
            return zip.stream(
                entry,
                [&](std::string_view piece) -> Result<void> {
                    // Counted over all files together and before the write, so the piece that
                    // crosses the limit is not written.
                    written += piece.size();
                    if (written > max_world_bytes) {
                        return too_large_world();
                    }
                    return sink(piece);
                },
                stop);
        }));
    }
    return {};
}

} // namespace

Result<fs::path> import_world_zip(const fs::path& game_dir, std::string_view file_name, archive::ZipReader& zip,
                                  const std::stop_token& stop)
{
    if (zip.entries().size() > max_entries) {
        return save_error("too_large", "too many files in the world zip");
    }
    // Comes before the staged folder is created, so a refused archive has touched nothing on disk.
    const auto root = TRY(find_world_root(zip));
    auto staged = TRY(world::StagedWorld::create(game_dir));
    TRY(unpack_world(zip, root, staged.path(), stop));
    // The returned path uses the name that place gives back, not the one asked for.
    const auto name = TRY(staged.place(wanted_world_name(root, file_name)));
    return world::saves_dir(game_dir) / name;
}

Result<fs::path> import_world_zip_bytes(const fs::path& game_dir, std::string_view file_name, std::string bytes)
{
    auto zip = archive::ZipReader::from_bytes(std::move(bytes));
    if (!zip) {
        return save_error("rejected", "not a zip: " + zip.error().message);
    }
    return import_world_zip(game_dir, file_name, *zip);
}

Result<fs::path> import_world_zip_file(const fs::path& game_dir, std::string_view file_name, const fs::path& file,
                                       const std::stop_token& stop)
{
    auto zip = archive::ZipReader::open(file);
    if (!zip) {
        // Only a parse error means that the file is not a ZIP. Other errors, such as a failure to
        // read it, keep their own code.
        return zip.error().code == ErrorCode::parse ? save_error("rejected", "not a zip: " + zip.error().message)
                                                    : zip.error();
    }
    return import_world_zip(game_dir, file_name, *zip, stop);
}

namespace {

// The archive comes as a callback, so that it is opened, and in the bytes variant copied, only
// after the head has passed. One marker is enough, and its content is not read.
Result<void> check_mod_jar(std::string_view head, const std::function<Result<archive::ZipReader>()>& open)
{
    if (head.size() < 4 || !head.starts_with("PK")) {
        return save_error("rejected", "this file is not a mod (.jar) — the download is not a zip/jar");
    }
    const auto jar = open();
    if (!jar) {
        return save_error("rejected", "this file is not a mod (.jar) — the zip is damaged");
    }
    for (const auto marker : mod_markers) {
        if (jar->find(marker)) {
            return {};
        }
    }
    return save_error("rejected", "this .jar is not a Minecraft mod (no fabric.mod.json, mods.toml or mcmod.info)");
}

} // namespace

Result<void> check_mod_jar(std::string_view bytes)
{
    return check_mod_jar(bytes, [&] { return archive::ZipReader::from_bytes(std::string(bytes)); });
}

Result<void> check_mod_jar_file(const fs::path& jar)
{
    // A file shorter than 4 bytes is refused by the length test on the head.
    const auto head = TRY(os::read_file_head(jar, 4));
    return check_mod_jar(head, [&] { return archive::ZipReader::open(jar); });
}

} // namespace q7::app
