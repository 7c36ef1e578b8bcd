/*
 * Puts one save into an instance's game folder and reports where it went. `place_save` settles the
 * instance, the world and the target folder, then branches by kind: text is appended to a shared
 * file, worlds are imported, functions go into a datapack, and the rest become files under a free
 * name. The data is either bytes in memory or a part file, and `transfer_of` tells which. What is
 * learned on the way, such as a command to type, is gathered in `extra`.
 */
#include "app/core/app_state.hpp"
#include "app/toolsave/instance_mods.hpp"
#include "app/toolsave/save_files.hpp"
#include "app/toolsave/save_kinds.hpp"
#include "app/toolsave/tool_saves.hpp"
#include "app/toolsave/world_zip.hpp"
#include "q7-base/clean.hpp"
#include "q7-base/encoding.hpp"
#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-model/debug_escape.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"
#include "q7-store/instances.hpp"
#include "q7-world/saves.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::app {
namespace {

constexpr std::string_view function_pack = "korvane-tools";

/// The bytes of a save that came whole.
const std::string& bytes_of(const SaveRequest& request)
{
    // `std::get` throws when the request holds a transfer instead of bytes.
    return std::get<std::string>(request.data);
}

/// The part file of a save that came in parts, which is moved into place rather than read.
const SaveTransfer* transfer_of(const SaveRequest& request)
{
    // The pointer is borrowed from the request, which keeps the part file's owner alive. It is
    // null for a save that came whole.
    const auto* transfer = std::get_if<std::shared_ptr<SaveTransfer>>(&request.data);
    return transfer ? transfer->get() : nullptr;
}

/// The save's file under a free name in `folder`: its bytes written, or its part file moved.
Result<fs::path> put_file(const fs::path& folder, std::string_view name, const SaveRequest& request,
                          bool function_style)
{
    if (const auto* transfer = transfer_of(request)) {
        return move_unique_file(folder, name, transfer->path(), function_style);
    }
    return write_unique_file(folder, name, bytes_of(request), function_style);
}

std::string pack_description(std::string_view game_version)
{
    // Doubled braces are literal ones for fmt; the single placeholder is the value of
    // `pack_format`.
    return fmt::format(R"({{"pack":{{"description":"Functions saved from Korvane tools","max_format":999,)"
                       R"("min_format":4,"pack_format":{},"supported_formats":{{"max_inclusive":999,)"
                       R"("min_inclusive":4}}}}}})",
                       pack_format_for_version(game_version));
}

/// There is no Bedrock game on this system to hand a file to, so none is kept either.
Result<ToolSaved> place_bedrock(const SaveRequest& request)
{
    const auto name = TRY(clean_save_name(request.name, "bedrock"));
    // The last dot counts, so a cleaned name "a.b.mcworld" would report ".mcworld".
    const auto dot = name.rfind('.');
    return ErrorInfo(ErrorCode::unsupported, "Minecraft for Windows is not set up to open this file type")
        .with_detail("ext", dot == std::string::npos ? "" : name.substr(dot))
        .with_detail("reason", "noBedrock");
}

Result<fs::path> append_text_block(const fs::path& folder, std::string_view file, const SaveRequest& request)
{
    const auto& bytes = bytes_of(request);
    // Checked before anything is created, so refused data leaves neither a folder nor an empty
    // file behind.
    if (!text::is_valid_utf8(bytes)) {
        return save_error("rejected", "not text");
    }
    TRY(os::create_dirs(folder));
    auto path = folder / file;
    auto out = TRY(os::File::append(path));
    // Each block is a heading with the time and the tool's title, then the text, then an empty
    // line to set it off from the next block.
    TRY(out.write(fmt::format("# {} · {}\n{}\n\n", format_save_time(now()), request.tool_title,
                              text::keep_printable_lines(bytes))));
    // Closing can report a write error that came late, so its result counts as well.
    TRY(out.close());
    return path;
}

Result<fs::path> place_function(const fs::path& game_dir, const fs::path& folder, const SaveRequest& request,
                                const Instance& instance, std::vector<std::string>& extra)
{
    // The name is settled first, so that a bad one does not leave a new, empty pack in the world.
    // `request.world` must be set and normalized by now.
    const auto name = TRY(function_file_name(request.name));
    const auto pack = world::saves_dir(game_dir) / *request.world / "datapacks" / function_pack;
    // Written whole or not at all: a cut-short description would stay, and the game would refuse the pack for good.
    if (!os::path_exists(pack / "pack.mcmeta")) {
        TRY(os::create_dirs(pack));
        TRY(os::write_file_atomic(pack / "pack.mcmeta", pack_description(instance.mc)));
    }
    auto written = TRY(put_file(folder, name, request, true));
    // The command is built from the name actually written, which can differ from the one asked for
    // when that was taken: "spin.mcfunction" gives "/function korvane:spin".
    extra.push_back("/function korvane:" +
                    std::string(text::strip_suffix(written.filename().string(), ".mcfunction").value_or("")));
    return written;
}

/// A WorldEdit schematic goes where WorldEdit looks too.
void copy_for_worldedit(const fs::path& game_dir, const fs::path& first, const Instance& instance,
                        std::vector<std::string>& extra)
{
    // Case does not matter, but ".schematic" files do not match and stay in the first folder
    // alone.
    if (!text::ends_with_ignore_case(first.filename().string(), ".schem")) {
        return;
    }
    // This opens the instance's mod jars, so it comes after the cheap test of the file name.
    const auto ids = instance_mod_ids(game_dir, instance);
    if (std::ranges::find(ids, "worldedit") == ids.end()) {
        return;
    }
    const auto copy =
        copy_unique_file(game_dir / "config" / "worldedit" / "schematics", first.filename().string(), first, false);
    // A failed copy is passed over: the first file is already in place, and the save still
    // succeeds without the extra path.
    if (copy) {
        extra.push_back(game_relative_path(*copy, game_dir).value_or(copy->string()));
    }
}

/// Takes the bytes of a world that came whole, which are as large as the world.
Result<fs::path> place_world(const fs::path& game_dir, SaveRequest& request)
{
    if (const auto* transfer = transfer_of(request)) {
        return import_world_zip_file(game_dir, request.name, transfer->path());
    }
    // `request.data` is left without its bytes. `request.size` was set earlier, so the log line
    // and the result in `place_save` still have the right number.
    return import_world_zip_bytes(game_dir, request.name, std::move(std::get<std::string>(request.data)));
}

Result<void> check_mod(const SaveRequest& request)
{
    if (!request.mod_confirmed) {
        return save_error("rejected", "mods need an explicit confirmation");
    }
    const auto* transfer = transfer_of(request);
    const auto checked = transfer ? check_mod_jar_file(transfer->path()) : check_mod_jar(bytes_of(request));
    if (!checked) {
        // The log gets the first four bytes, enough to tell a ZIP archive, which usually begins
        // with 50 4b 03 04, from something else such as a web page.
        const auto head = transfer ? os::read_file_head(transfer->path(), 4).value_or("") : bytes_of(request);
        log::line("[q7] q7:save TỪ CHỐI mod {} ({} byte, đầu {}): {}", debug_quote(request.name), request.size,
                  to_hex(text::first_bytes(head, 4)), checked.error().message);
    }
    return checked;
}

} // namespace

Result<ToolSaved> place_save(AppState& app, SaveRequest request)
{
    // This kind comes first because it needs neither an instance nor a world.
    if (request.kind == "bedrock") {
        return place_bedrock(request);
    }
    if (!request.instance) {
        return save_error("rejected", "pick an instance");
    }
    // The normalized id is used from here on, both to load the instance and to find its folder.
    const auto id = TRY(normalize_rel_path(*request.instance)).str();
    const auto instance = TRY(app.instances().load(id));
    const auto game_dir = app.paths().game_dir(id);
    if (request.kind == "mod") {
        TRY(check_mod(request));
    }
    if (kind_needs_world(request.kind)) {
        if (!request.world) {
            return save_error("rejected", "pick a world first");
        }
        // The normalized name is stored back because the target folder and `place_function` both
        // read it from the request.
        request.world = TRY(normalize_rel_path(*request.world)).str();
        // A folder alone does not count as a world; its level file must be there.
        if (!os::is_file(world::saves_dir(game_dir) / *request.world / world::level_file)) {
            return save_error("rejected", "that world doesn't exist");
        }
    }
    // The inner `TRY` unwraps the folder for this kind and the outer one its normalized form. This
    // has to follow the world check, because the folder can depend on the world.
    const auto target = TRY(normalize_rel_path(TRY(target_folder_for_kind(request.kind, request.world, instance.mc))));
    const auto folder = game_dir / target;

    std::vector<std::string> extra;
    fs::path saved;
    if (request.kind == "text" || request.kind == "command") {
        saved = TRY(append_text_block(folder, request.kind == "text" ? "text.txt" : "commands.txt", request));
    } else if (request.kind == "world") {
        saved = TRY(place_world(game_dir, request));
    } else if (request.kind == "function") {
        saved = TRY(place_function(game_dir, folder, request, instance, extra));
    } else {
        // The remaining kinds, mods and schematics among them, share this path. Mods were already
        // checked above, before anything was written.
        const auto name = TRY(clean_save_name(request.name, request.kind));
        saved = TRY(put_file(folder, name, request, false));
        if (request.kind == "schematic") {
            copy_for_worldedit(game_dir, saved, instance, extra);
        }
    }
    // The path is reported relative to the game folder, or in full when it cannot be expressed
    // that way.
    auto path = game_relative_path(saved, game_dir).value_or(saved.string());
    log::line("[q7] q7:save {} từ {} ({} byte{}) ⇒ instance {} · {}", request.kind, request.origin, request.size,
              request.chunked ? ", theo khúc" : "", id, path);
    return ToolSaved{std::move(path), std::move(extra), request.size};
}

} // namespace q7::app
