/*
 * Builds a new instance from one scanned choice in a scratch folder and moves it into place at the
 * end. A plan of mods and zipped packs is made first; worlds, settings and other packs are then
 * copied or moved directly, while the planned files go through the store and are placed in the new
 * game folder. The resulting entries are identified on Modrinth and recorded with the instance.
 * Until the record exists, a scope guard gives back the objects that this import added to the
 * store.
 */
#include "q7-pack/import/import_instance.hpp"

#include "q7-base/log.hpp"
#include "q7-base/scope_exit.hpp"
#include "q7-base/text.hpp"
#include "q7-content/install/version.hpp"
#include "q7-content/kinds.hpp"
#include "q7-content/lists.hpp"
#include "q7-os/failure.hpp"
#include "q7-os/tree.hpp"
#include "q7-pack/identify.hpp"
#include "q7-pack/import/foreign_files.hpp"
#include "q7-pack/modpack/pack_instance.hpp"
#include "q7-store/unused_objects.hpp"

namespace q7::pack {
namespace {

constexpr std::size_t max_name_chars = 64;
// Shared by plan_import, which takes the zipped packs of these kinds, and copy_game_files, which
// takes the rest. Both must use the same list, or packs would be lost or taken twice.
constexpr std::array pack_kinds{ContentKind::resource_pack, ContentKind::shader};

/// A file that goes through the store, and its record but for the SHA-1.
struct ImportPlanItem {
    // Where the file lies now; the entry's file is its place relative to the new game folder.
    fs::path source;
    InstalledContent entry;
};

std::string instance_name(const FolderScan& scan, const ImportChoice& choice, const std::optional<std::string>& wish)
{
    const auto name = wish ? text::trim(*wish) : "";
    // The limit counts characters, not bytes, and exactly 64 still pass. Otherwise a version
    // labelled "Minecraft 1.20.1" becomes "Minecraft 1.20.1 (imported)", while a Prism instance
    // keeps its own name.
    if (!name.empty() && text::char_count(name) <= max_name_chars) {
        return std::string(name);
    }
    return scan.kind == SourceKind::prism ? choice.label : choice.label + " (imported)";
}

bool is_zipped_pack(const os::DirEntry& entry)
{
    return entry.info.is_file() && text::ends_with_ignore_case(entry.name, ".zip");
}

Result<ImportPlanItem> plan_item(const fs::path& source, ContentKind kind, bool enabled)
{
    // The name is made valid UTF-8 and checked before it joins the folder, while the source keeps
    // its original bytes so that the file can still be opened. A refused name fails the whole
    // plan.
    const auto name = TRY(content::check_file_name(text::to_valid_utf8(source.filename().native())));
    const auto file = RelPath::trusted(content::content_folder(kind)) / name;
    return ImportPlanItem{source, {.content_type = kind, .file = file, .enabled = enabled}};
}

Result<std::vector<ImportPlanItem>> plan_import(const ImportChoice& choice, const std::vector<std::string>& include)
{
    std::vector<ImportPlanItem> plan;
    for (const auto& mod : choice.mods) {
        // The player's list can add only mods of unknown verdict; a mod with any other verdict but
        // fits stays out even when it is listed.
        const bool approved = mod.verdict == ModVerdict::unknown && content::contains(include, mod.file);
        if (mod.verdict == ModVerdict::fits || approved) {
            plan.push_back(TRY(plan_item(mod.path, ContentKind::mod, mod.enabled)));
        }
    }
    for (const auto kind : pack_kinds) {
        for (const auto& entry : entries_of(choice.game_dir / content::content_folder(kind))) {
            if (is_zipped_pack(entry)) {
                plan.push_back(TRY(plan_item(entry.path, kind, true)));
            }
        }
    }
    return plan;
}

/// A folder or a file of the source, which a move takes along whole where the two lie on one file system.
Result<void> bring(const fs::path& from, const fs::path& to, bool move, const std::stop_token& stop)
{
    if (move) {
        // A rename does not create the folders above its target.
        TRY(os::create_parent_dirs(to));
        // Only a move across file systems falls through to copying; success and every other
        // failure are returned as they are.
        if (const auto moved = os::rename_no_replace(from, to); !os::failed_with(moved, std::errc::cross_device_link)) {
            return moved;
        }
    }
    if (os::is_dir(from)) {
        TRY(os::copy_tree(from, to, {.stop = stop}));
    } else {
        TRY(os::copy_regular_file(from, to, stop));
    }
    return {};
}

/// All that the instance gets besides its planned content.
Result<void> copy_game_files(const fs::path& from, const fs::path& to, bool move, const std::stop_token& stop)
{
    for (const auto* name : {"saves", "screenshots", "config"}) {
        if (os::is_dir(from / name)) {
            TRY(bring(from / name, to / name, move, stop));
        }
    }
    for (const auto* name : {"options.txt", "servers.dat", "optionsof.txt", "optionsshaders.txt"}) {
        if (os::is_file(from / name)) {
            TRY(bring(from / name, to / name, move, stop));
        }
    }
    for (const auto kind : pack_kinds) {
        const auto folder = content::content_folder(kind);
        for (const auto& entry : entries_of(from / folder)) {
            // Zipped packs are left where they are for place_items, which reads them from the
            // source later. Entries that are neither folder nor file are skipped.
            if ((entry.info.is_dir() || entry.info.is_file()) && !is_zipped_pack(entry)) {
                TRY(bring(entry.path, to / folder / entry.name, move, stop));
            }
        }
    }
    return {};
}

/// Notes in `brought` each object that it writes into the store, as soon as it is there. What it stores or finds there
/// stays claimed until the instance's record names it.
Result<std::vector<InstalledContent>> place_items(const content::InstallContext& context,
                                                  std::vector<ImportPlanItem> plan, const fs::path& game_dir,
                                                  store::GoodCopy kind, std::vector<std::string>& brought)
{
    std::vector<InstalledContent> entries;
    const auto& quit = context.catalogs.http.quit_token();
    // The plan is owned here, so its entries can be moved out one by one.
    for (auto& [source, entry] : plan) {
        const auto [sha1, size, added] = TRY(context.objects.add(source, quit, kind, context.claims.get()));
        if (added) {
            // Noted before the next step that can fail, since the caller gets no entries back
            // after an error. Objects that the store already had are not noted, so a failed import
            // does not give them back.
            brought.push_back(sha1.str());
        }
        TRY(context.objects.place(sha1, game_dir / entry.file));
        entry.sha1 = sha1.str();
        entries.push_back(std::move(entry));
    }
    return entries;
}

Instance record_of(const ImportChoice& choice, std::string name)
{
    auto instance = new_instance({}, std::move(name), choice.mc);
    instance.loader = choice.loader;
    instance.memory_mb = choice.memory_mb;
    instance.jvm_args = choice.jvm_args;
    return instance;
}

} // namespace

Result<Imported> import_instance(const content::InstallContext& context, const FolderScan& scan,
                                 const ImportRequest& request)
{
    const auto* choice = scan.find_choice(request.key);
    if (!choice) {
        return ErrorInfo(ErrorCode::not_found, "version not found in scan").with_detail("key", request.key);
    }
    // Planned before anything is written, so that a refused file name costs no copying and leaves
    // nothing to undo.
    auto plan = TRY(plan_import(*choice, request.include));

    auto instance = record_of(*choice, instance_name(scan, *choice, request.name));
    // The reservation holds the id from here until create uses it for the record.
    const auto reservation = free_instance_id(context.instances, instance.name);
    const auto folder = context.instances.instance_dir(reservation.id());
    std::vector<std::string> brought;
    // Before the staged folder, so that it runs once the folder and its links are gone.
    ScopeExit give_back([&] {
        context.claims->release(brought);
        store::remove_unused_objects(context.instances, context.objects, brought);
    });
    // Built beside the instances and moved in whole, so that an import cut short leaves no half instance behind.
    auto staged = TRY(os::ScratchDir::create(folder.parent_path(), ".importing-"));
    const auto game_dir = staged.path() / "minecraft";
    const auto& stop = context.catalogs.http.quit_token();
    // With move_files this already takes files out of the source, but not the zipped packs, whose
    // planned paths must still hold for place_items.
    if (const auto copied = copy_game_files(choice->game_dir, game_dir, request.move_files, stop); !copied) {
        return copied.error().with_detail("src", choice->game_dir);
    }
    const auto sources = request.move_files ? store::GoodCopy::temporary : store::GoodCopy::keep;
    auto entries = TRY(place_items(context, std::move(plan), game_dir, sources, brought));

    // The number of worlds comes from the scan; the mods are counted from what was really placed,
    // before the entries are moved into the instance.
    Imported imported{.worlds = choice->worlds.size()};
    imported.mods = std::ranges::count(entries, ContentKind::mod, &InstalledContent::content_type);
    // The player's note says what it means for them; the log keeps why.
    if (const auto failed = identify_on_modrinth(context.catalogs.modrinth, entries).versions) {
        log::line("[q7] import: could not identify files on Modrinth: {}", failed->to_string());
        imported.warnings.emplace_back("modrinthUnknown");
    }
    for (const auto note : choice->notes) {
        imported.warnings.emplace_back(enum_name(note));
    }
    // Comes after identification, which fills in the entries in place.
    content::append(instance.content, std::move(entries));
    TRY(staged.move_to(folder));
    imported.instance_id = TRY(context.instances.create(reservation, std::move(instance))).id;
    // From here the instance's record names the objects. Any earlier return, including a failed
    // create, still runs the guard.
    give_back.dismiss();
    return imported;
}

} // namespace q7::pack
