/*
 * Handles the commands with which a framed tool's page saves a file into an instance. A file comes
 * in the body of `tool_save`, from a link that the launcher fetches, or in parts. For parts,
 * `tool_save_begin` hands out a token, `tool_save_chunk` appends, `tool_save_end` finishes with a
 * checksum, and a last `tool_save` names the token to have the file placed. Transfers live in
 * `SaveTransfers` and are looked up by window label and token together.
 */
#include "app/toolsave/cmd_toolsave.hpp"

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/toolsave/open_tools.hpp"
#include "app/toolsave/save_kinds.hpp"
#include "app/toolsave/tool_download.hpp"
#include "app/toolsave/tool_saves.hpp"
#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-model/debug_escape.hpp"
#include "q7-net/url.hpp"
#include "q7-os/files.hpp"

#include <algorithm>

namespace q7::app {
namespace {

bool is_header_text(std::string_view value)
{
    return std::ranges::all_of(value, [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); });
}

std::optional<std::string_view> header(const Invocation& call, const std::string& name)
{
    // The view points into the call's own headers, so it must not outlive the call.
    const auto found = call.headers.find(name);
    return found == call.headers.end() ? std::nullopt : std::optional<std::string_view>(found->second);
}

/// Only a framed tool window that the launcher opened may save; a page shown directly may not.
Result<content::Tool> require_tool_window(AppState& app, std::string_view window)
{
    // Both conditions are needed: the prefix rules out pages shown directly, and the lookup rules
    // out labels whose window is not listed.
    auto tool = window.starts_with(tool_window_prefix) ? app.part<OpenTools>().find(window) : std::nullopt;
    if (!tool) {
        return save_error("rejected", "not a tool window");
    }
    return *tool;
}

Result<SaveMeta> read_save_meta(const Invocation& call)
{
    const auto value = header(call, "x-q7-save");
    if (!value || !is_header_text(*value)) {
        return save_error("rejected", "missing save info");
    }
    // The header carries visible ASCII, so other text in it is percent-encoded: "%C3%A9" becomes
    // "é". The character check above covers the encoded form, not the decoded one.
    auto meta = json::parse<SaveMeta>(net::percent_decode_lossy(*value), "x-q7-save");
    if (!meta) {
        return save_error("rejected", meta.error().message);
    }
    return std::move(*meta);
}

/// Raw bytes as they are, a JSON string as its text, anything else as nothing. A world's bytes are as large as the
/// world, so they are taken, not copied.
std::string take_body(Invocation& call)
{
    auto body = std::move(call.body);
    if (call.raw) {
        return body;
    }
    // A body of "abc" in JSON quotes gives the three letters without the quotes. An object or null
    // gives an empty text, which `tool_save` treats as no body.
    if (auto parsed = json::parse<std::string>(body, "body")) {
        return std::move(*parsed);
    }
    return {};
}

Result<SaveRequest> take_chunked(AppState& app, const Invocation& call, const SaveMeta& meta, std::string_view token)
{
    auto transfer = TRY(app.part<SaveTransfers>().take(call.window, token));
    // Kind and origin must be the ones announced at the beginning of the transfer. Name and size
    // are taken from the transfer, so `meta.name` has no effect on a save in parts.
    if (transfer->kind != meta.kind || transfer->origin != meta.origin) {
        return save_error("rejected", "transfer does not match");
    }
    // The part file is moved into place, or unpacked from where it lies, and never read into memory.
    return SaveRequest{
        .kind = meta.kind, .name = transfer->name, .data = transfer, .size = transfer->size, .chunked = true};
}

Result<ToolSaved> tool_save(AppState& app, Invocation& call)
{
    const auto tool = TRY(require_tool_window(app, call.window));
    const auto meta = TRY(read_save_meta(call));
    if (!is_korvane_origin(meta.origin)) {
        log::line("[q7] q7:save TỪ CHỐI: nguồn lạ {} (cửa sổ {})", debug_quote(meta.origin), call.window);
        return save_error("rejected", "not from a Korvane page");
    }
    // An unknown kind is turned away before the size limit is looked up and before any data is
    // taken or fetched.
    if (!extensions_for_kind(meta.kind)) {
        return save_error("bad_kind", "unknown kind");
    }
    const auto limit = size_cap_for_kind(meta.kind);
    // This empties `call.body`; the window and headers of the call stay usable.
    auto body = take_body(call);

    SaveRequest request;
    // A token takes precedence: when one is given, the link in the metadata is not looked at.
    if (meta.chunk) {
        if (!body.empty()) {
            return save_error("rejected", "send either parts or a body");
        }
        request = TRY(take_chunked(app, call, meta, *meta.chunk));
    } else {
        request = {.kind = meta.kind, .name = meta.name, .data = std::move(body)};
        // A body wins over a link, which is fetched only when the body is empty.
        if (meta.url && std::get<std::string>(request.data).empty()) {
            request.data = TRY(fetch_save_url(app.http(), *meta.url, limit));
        }
    }
    // Bytes held in memory are measured here, whether sent or fetched; a file of exactly `limit`
    // bytes still passes. A save in parts already has its size from the transfer.
    if (const auto* bytes = std::get_if<std::string>(&request.data)) {
        request.size = bytes->size();
        if (request.size > limit) {
            return save_error("too_large", "file is too large");
        }
        if (request.size == 0) {
            return save_error("rejected", "empty file");
        }
    }
    request.instance = meta.instance;
    request.world = meta.world;
    request.mod_confirmed = meta.mod_confirmed;
    // The title comes from the tool recorded for the window, not from what the page sent.
    request.tool_title = tool.title;
    request.origin = meta.origin;
    return place_save(app, std::move(request));
}

Result<std::string> tool_save_begin(AppState& app, const Invocation& call, std::string_view origin, std::string_view id,
                                    std::string_view kind, std::string_view name, std::uint64_t size)
{
    TRY(require_tool_window(app, call.window));
    if (!is_korvane_origin(origin)) {
        return save_error("rejected", "not from a Korvane page");
    }
    auto token = TRY(app.part<SaveTransfers>().begin(call.window, origin, id, kind, name, size));
    log::line("[q7] q7:save-begin {} {} {} byte từ {} (cửa sổ {})", kind, name, size, origin, call.window);
    return token;
}

Result<std::uint64_t> tool_save_chunk(AppState& app, const Invocation& call)
{
    TRY(require_tool_window(app, call.window));
    const auto value = header(call, "x-q7-chunk");
    if (!value || !is_header_text(*value)) {
        return save_error("rejected", "missing part info");
    }
    // The value is the token, a colon and the part's index: "ab12:3" is part 3 of transfer "ab12".
    // Without a colon there is no index either, so `parts` is known to be set once `index` is.
    const auto parts = text::split_once(*value, ":");
    const auto index = parts ? net::parse_decimal(parts->second) : std::nullopt;
    if (!index) {
        return save_error("rejected", "bad part info");
    }
    auto& transfers = app.part<SaveTransfers>();
    // A part that is not binary ends the whole transfer, and the page has to begin again. A
    // malformed header, in contrast, returns above without touching any transfer.
    if (!call.raw) {
        transfers.abort(call.window, parts->first);
        return save_error("rejected", "part must be binary");
    }
    return transfers.append(call.window, parts->first, *index, call.body);
}

Result<std::uint64_t> tool_save_end(AppState& app, const Invocation& call, std::string_view token,
                                    std::string_view sha256)
{
    TRY(require_tool_window(app, call.window));
    // The result is kept rather than passed through `TRY`, so that a failure is logged before it
    // is returned.
    const auto size = app.part<SaveTransfers>().finish(call.window, token, sha256);
    if (size) {
        log::line("[q7] q7:save-end: đủ {} byte, sha256 khớp (cửa sổ {})", *size, call.window);
    } else {
        log::line("[q7] q7:save-end LỖI: {} (cửa sổ {}) — đã xoá tệp tạm", size.error().message, call.window);
    }
    return size;
}

void tool_save_abort(AppState& app, const Invocation& call, std::string_view token)
{
    app.part<SaveTransfers>().abort(call.window, token);
}

} // namespace

SaveTransfers::SaveTransfers(AppState& app) : TransferStore(app.paths().tmp_dir() / "q7save") {}

void forget_tool_window(AppState& app, std::string_view label)
{
    // The entry goes first, so calls that arrive afterwards fail the window check. In the other
    // order, a transfer begun between the two steps could outlive its window.
    app.part<OpenTools>().remove(label);
    app.part<SaveTransfers>().drop_window(label);
}

void register_toolsave_commands(Commands& commands)
{
    // The names in braces stand in the order of the handler's parameters after `app` and `call`.
    // `tool_save` and `tool_save_chunk` have none because they read the headers and the body
    // themselves.
    commands.async("tool_save", tool_save).writes_data().open_to_tools();
    commands.async("tool_save_begin", tool_save_begin, {"origin", "id", "kind", "name", "size"})
        .writes_data()
        .open_to_tools();
    commands.async("tool_save_chunk", tool_save_chunk).writes_data().open_to_tools();
    commands.async("tool_save_end", tool_save_end, {"token", "sha256"}).writes_data().open_to_tools();
    commands.async("tool_save_abort", tool_save_abort, {"token"}).writes_data().open_to_tools();
}

} // namespace q7::app
