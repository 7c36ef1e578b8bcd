#include "app/updater/updater.hpp"

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/core/jobs.hpp"
#include "app/core/settings.hpp"
#include "app/play/running_games.hpp"
#include "app/servers/running_servers.hpp"
#include "app/startup/startup.hpp"
#include "app/updater/package.hpp"
#include "app/updater/signature.hpp"
#include "q7-base/encoding.hpp"
#include "q7-base/log.hpp"
#include "q7-base/random.hpp"
#include "q7-base/text.hpp"
#include "q7-base/threads.hpp"
#include "q7-meta/dotted_version.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-model/platform.hpp"
#include "q7-model/product.hpp"
#include "q7-net/http_client.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/failure.hpp"
#include "q7-os/files.hpp"
#include "q7-store/leftovers.hpp"

#include <algorithm>
#include <charconv>
#include <functional>
#include <ranges>
#include <utility>

namespace q7::app {
namespace {

constexpr std::size_t install_id_digits = 32;
constexpr std::uint32_t full_rollout = 100;
constexpr auto default_check_delay = 4000ms;
/// Long enough for the front end to hear that the job is done.
constexpr auto restart_delay = 300ms;
/// What the update service is told of this build when an endpoint asks: the package replaces the bare executable.
constexpr std::string_view update_target = "linux";
constexpr std::string_view update_bundle_type = "executable";

Guarded<std::string>& update_key()
{
    static Guarded<std::string> key;
    return key;
}

struct Release {
    std::string version;
    std::string url;
    std::string signature;
};

struct Manifest {
    std::string version;
    std::optional<std::string> notes;
    std::uint32_t rollout = full_rollout;
    std::optional<Release> release;
};

/// The last check's answer, and the release that it offered.
struct UpdateState {
    Guarded<std::optional<UpdateStatus>> status;
    Guarded<std::optional<Release>> pending;
};

/// As `uname` names it.
std::string_view linux_arch_name(Arch arch)
{
    switch (arch) {
    case Arch::x64:
        return "x86_64";
    case Arch::x86:
        return "i686";
    case Arch::arm64:
        return "aarch64";
    case Arch::arm32:
        return "armv7l";
    }
    std::unreachable();
}

/// The processor that this build is for, as Linux names it: "x86_64", "aarch64". Not the kernel's: a 32-bit system on
/// a 64-bit processor could not run a 64-bit launcher.
std::string update_arch()
{
    const auto built = build_arch();
    return built ? std::string(linux_arch_name(*built)) : os::system_info().machine;
}

/// This machine's entry in a release's "platforms".
std::string update_platform()
{
    return fmt::format("{}-{}", update_target, update_arch());
}

ErrorInfo unreadable(std::string text)
{
    return ErrorInfo::from_json(std::move(text), "latest.json");
}

std::optional<std::string> text_member(const json::Value& object, std::string_view key)
{
    const auto* value = object.find(key);
    const auto text = value ? value->text() : std::nullopt;
    return text ? std::optional(std::string(*text)) : std::nullopt;
}

Result<Manifest> parse_manifest(std::string_view body)
{
    auto parsed = json::parse_tree(body);
    if (!parsed) {
        return unreadable(std::move(parsed.error().message));
    }
    const auto& tree = *parsed;
    if (!tree.is_object()) {
        return unreadable("latest.json is not an object");
    }
    for (std::size_t i = 0; i < tree.members().size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (tree.members()[i].key == tree.members()[j].key) {
                return unreadable("duplicate key " + tree.members()[i].key);
            }
        }
    }
    Manifest manifest;
    const auto version = text_member(tree, "version");
    if (!version) {
        return unreadable("missing field `version`");
    }
    manifest.version = *version;
    if (const auto* notes = tree.find("notes"); notes && !notes->is_null()) {
        const auto text = notes->text();
        if (!text) {
            return unreadable("`notes` is not a text");
        }
        manifest.notes = std::string(*text);
    }
    if (const auto* rollout = tree.find("rollout")) {
        const auto number = rollout->u64();
        if (!number || *number > std::numeric_limits<std::uint32_t>::max()) {
            return unreadable("`rollout` is not a whole number from 0");
        }
        manifest.rollout = static_cast<std::uint32_t>(*number);
    }
    const auto* platforms = tree.find("platforms");
    const auto* entry = platforms && platforms->is_object() ? platforms->find(update_platform()) : &tree;
    if (entry && entry->is_object()) {
        auto url = text_member(*entry, "url");
        auto signature = text_member(*entry, "signature");
        if (url && signature) {
            manifest.release = Release{manifest.version, std::move(*url), std::move(*signature)};
        }
    }
    return manifest;
}

bool all_digits(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

/// Pre-release tags, identifier by identifier: numbers by their value, below any word; words by their bytes; a tag
/// that runs out first comes first. So beta.10 follows beta.9, and rc follows beta.
std::strong_ordering compare_prerelease(std::string_view a, std::string_view b)
{
    auto left = std::views::split(a, '.');
    auto right = std::views::split(b, '.');
    auto l = left.begin();
    auto r = right.begin();
    for (; l != left.end() && r != right.end(); ++l, ++r) {
        auto x = std::string_view(*l);
        auto y = std::string_view(*r);
        const bool x_number = all_digits(x);
        const bool y_number = all_digits(y);
        if (x_number != y_number) {
            return x_number ? std::strong_ordering::less : std::strong_ordering::greater;
        }
        if (x_number) {
            x.remove_prefix(std::min(x.find_first_not_of('0'), x.size() - 1));
            y.remove_prefix(std::min(y.find_first_not_of('0'), y.size() - 1));
            if (x.size() != y.size()) {
                return x.size() <=> y.size();
            }
        }
        if (const auto order = x <=> y; std::is_neq(order)) {
            return order;
        }
    }
    return (l != left.end()) <=> (r != right.end());
}

std::string option_text(const auto& value)
{
    if (!value) {
        return "None";
    }
    if constexpr (std::same_as<std::remove_cvref_t<decltype(*value)>, std::string>) {
        return fmt::format("Some(\"{}\")", *value);
    } else {
        return fmt::format("Some({})", *value);
    }
}

Result<JobId> install_app_update(AppState& app);

} // namespace

void set_update_key(std::string key)
{
    *update_key().lock() = std::move(key);
}

std::string install_id(const fs::path& home)
{
    const auto file = home / "install-id";
    if (const auto stored = os::read_file(file)) {
        const auto trimmed = text::trim(*stored);
        if (is_hex(trimmed, install_id_digits)) {
            return std::string(trimmed);
        }
    }
    auto fresh = random_hex(install_id_digits / 2);
    std::ignore = os::write_file_atomic(file, fresh);
    return fresh;
}

std::uint32_t rollout_bucket(std::string_view install_id)
{
    auto head = install_id.size() < 8 ? std::string_view("0") : install_id.substr(0, 8);
    if (head.starts_with('+')) {
        head.remove_prefix(1);
    }
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(head.data(), head.data() + head.size(), number, 16);
    if (error != std::errc() || end != head.data() + head.size() || head.empty()) {
        number = 0;
    }
    return number % full_rollout;
}

bool is_newer_version(std::string_view version, std::string_view current)
{
    const auto split = [](std::string_view text) {
        text = text.substr(0, text.find('+'));
        const auto dash = text.find('-');
        return std::pair(text.substr(0, dash), dash == std::string_view::npos ? "" : text.substr(dash + 1));
    };
    const auto [core, pre] = split(version);
    const auto [current_core, current_pre] = split(current);
    if (const auto order = meta::compare_dotted(core, current_core); std::is_neq(order)) {
        return std::is_gt(order);
    }
    // 1.0.0-beta.2 comes before 1.0.0.
    if (pre.empty() || current_pre.empty()) {
        return pre.empty() && !current_pre.empty();
    }
    return std::is_gt(compare_prerelease(pre, current_pre));
}

std::vector<std::string> update_endpoints(std::string_view channel)
{
    const auto arch = update_arch();
    auto urls = endpoints::update_manifest_urls(channel);
    for (auto& url : urls) {
        url = text::replace_all(url, "{{current_version}}", product_version());
        url = text::replace_all(url, "{{target}}", update_target);
        url = text::replace_all(url, "{{arch}}", arch);
        url = text::replace_all(url, "{{bundle_type}}", update_bundle_type);
    }
    return urls;
}

UpdateStatus run_update_check(AppState& app)
{
    const auto channel = std::string(enum_name(app.settings().current().update_channel));
    const auto id = install_id(app.paths().home());
    const auto manifests = update_endpoints(channel);
    UpdateStatus status{.current = std::string(product_version()),
                        .channel = channel,
                        .bucket = rollout_bucket(id),
                        .endpoint = manifests.front()};
    if (app.part<Startup>().portable) {
        status.state = "portable";
        return status;
    }
    // What the manifest names decides what runs here, so it is never read over a connection that anyone could change.
    if (const auto plain = std::ranges::find_if(manifests, std::not_fn(is_https_url)); plain != manifests.end()) {
        status.state = "error";
        status.error = fmt::format("update endpoints must use https: {}", *plain);
        return status;
    }
    const auto fail = [&](const ErrorInfo& error) {
        const auto code = error.detail("status");
        status.state = code == "404" || code == "410" ? "noReleases" : "error";
        if (status.state == "error") {
            status.error = error.message;
        }
        return status;
    };
    const auto body = fetch_release_manifest(app.http(), manifests);
    if (!body) {
        return fail(body.error());
    }
    const auto manifest = parse_manifest(*body);
    if (!manifest) {
        return fail(manifest.error());
    }
    status.latest = manifest->version;
    status.rollout = manifest->rollout;
    status.notes = manifest->notes;
    if (manifest->rollout == 0) {
        status.state = "paused";
    } else if (status.bucket >= std::min(manifest->rollout, full_rollout)) {
        status.state = "notYet";
    } else if (!is_newer_version(manifest->version, status.current)) {
        status.state = "upToDate";
    } else if (!manifest->release) {
        status.state = "error";
        status.error = fmt::format("the release has no package for {}", update_platform());
    } else if (!is_https_url(manifest->release->url)) {
        status.state = "error";
        status.error = fmt::format("the update package must come over https: {}", manifest->release->url);
    } else {
        status.state = "available";
        *app.part<UpdateState>().pending.lock() = manifest->release;
    }
    return status;
}

namespace {

UpdateStatus check_and_keep(AppState& app)
{
    auto status = run_update_check(app);
    *app.part<UpdateState>().status.lock() = status;
    return status;
}

std::optional<UpdateStatus> last_app_update(AppState& app)
{
    return *app.part<UpdateState>().status.lock();
}

ErrorInfo install_failure(ErrorInfo error, const fs::path& folder)
{
    return std::move(error).with_detail("reason", "updateInstall").with_detail("path", folder);
}

/// A package signed for another release, an older one perhaps, is not installed as this one.
Result<void> check_signed_as(std::string_view comment, const Release& release)
{
    if (!signed_for(comment, release.version)) {
        return ErrorInfo(ErrorCode::hash_mismatch,
                         fmt::format("the update was signed for another version than {}: {}", release.version, comment))
            .with_detail("reason", "updateSignature");
    }
    return {};
}

Result<Notes> app_update_job(AppState& app, const Release& release, const Job& job)
{
    const auto executable = TRY(os::own_executable());
    auto package = TRY(download_package(app.http(), release.url, executable, job.progress));
    auto comment = verify_minisign(package.path(), release.signature, *update_key().lock());
    if (!comment) {
        return std::move(comment.error()).with_detail("reason", "updateSignature");
    }
    TRY(check_signed_as(*comment, release));
    log::line("[q7] gói cập nhật {} đã kiểm chữ ký ({} byte)", release.version, TRY(package.file().info()).size);
    TRY(check_runs_here(package.path()));
    // The running launcher keeps its old file open until it ends.
    if (auto synced = package.file().sync(); !synced) {
        return install_failure(std::move(synced.error()), executable.parent_path());
    }
    if (auto placed = package.commit(); !placed) {
        return install_failure(std::move(placed.error()), executable.parent_path());
    }
    app.run_in_background("q7-restart", [&app] {
        if (sleep_for(app.quitting(), restart_delay)) {
            app.desktop().restart();
        }
    });
    return Notes{"version:" + release.version};
}

/// The restart after an update would end a game, and a local server with its players.
Result<void> refuse_while_playing(AppState& app)
{
    if (!app.part<RunningGames>().empty()) {
        return ErrorInfo::refusal("busyUpdate", "close the game first");
    }
    if (app.part<RunningServers>().any_running()) {
        return ErrorInfo::refusal("busyUpdate", "stop the local servers first");
    }
    return {};
}

Result<JobId> install_app_update(AppState& app)
{
    auto& state = app.part<UpdateState>();
    auto release = std::exchange(*state.pending.lock(), std::nullopt);
    if (!release) {
        return ErrorInfo(ErrorCode::not_found, "no update to install — check for updates first");
    }
    if (auto playing = refuse_while_playing(app); !playing) {
        *state.pending.lock() = std::move(release);
        return std::move(playing.error());
    }
    JobSpec spec{.kind = TaskKind::appupdate, .title = release->version};
    auto started = app.jobs().spawn_task(
        std::move(spec), [&app, release = *release](const Job& job) { return app_update_job(app, release, job); });
    if (!started) {
        // Still offered, unless a check meanwhile found a newer one.
        if (auto pending = state.pending.lock(); !*pending) {
            *pending = std::move(release);
        }
    }
    return started;
}

Duration check_delay()
{
    const auto text = os::env("Q7_UPDATE_DELAY_MS").value_or("");
    auto digits = std::string_view(text);
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
    }
    std::uint64_t ms = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return default_check_delay;
    }
    return std::chrono::milliseconds(ms);
}

} // namespace

void register_updater_commands(Commands& commands)
{
    commands.async("check_app_update", check_and_keep);
    commands.sync("last_app_update", last_app_update);
    commands.sync("install_app_update", install_app_update);
    commands.event(app_update_event);
}

void start_updater(AppState& app)
{
    app.run_in_background("q7-update-leftovers", [] {
        if (const auto executable = os::own_executable(); log::if_failed(executable, "finding the launcher's file")) {
            store::clear_leftovers_beside(*executable);
        }
    });
    if (app.part<Startup>().portable || !app.settings().current().auto_update) {
        return;
    }
    app.run_in_background("q7-update-check", [&app] {
        if (!sleep_for(app.quitting(), check_delay())) {
            return;
        }
        const auto status = check_and_keep(app);
        log::line("[q7] kiểm cập nhật: {} (hiện {}, mới {}, kênh {}, nhóm {}, rollout {}) {}", status.state,
                  status.current, option_text(status.latest), status.channel, status.bucket,
                  option_text(status.rollout), option_text(status.error));
        app.emit(app_update_event, status);
    });
}

} // namespace q7::app
