#include "app/diag/crash_rules.hpp"

#include "app/core/app_state.hpp"
#include "app/core/jobs.hpp"
#include "q7-base/guarded.hpp"
#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-base/threads.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-net/http_client.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/files.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace q7::app {

namespace {

struct CrashRuleCache {
    std::once_flag built;
    diag::CrashRuleSet builtin;
    /// Empty while not loaded; a loaded slot may hold no rules.
    Guarded<std::optional<diag::SharedRules>> remote;
};

} // namespace

const diag::CrashRuleSet& builtin_crash_rules(AppState& app)
{
    auto& cache = app.part<CrashRuleCache>();
    std::call_once(cache.built, [&] {
        auto rules = diag::load_builtin_crash_rules(app.paths());
        if (rules) {
            cache.builtin = std::move(*rules);
        } else {
            log::line("[q7] bộ luật crash lỗi: {}", rules.error().to_string());
        }
    });
    return cache.builtin;
}

diag::SharedRules crash_rules(AppState& app)
{
    auto& cache = app.part<CrashRuleCache>();
    if (auto loaded = cache.remote.copy()) {
        return *loaded;
    }
    // Loaded without the lock: two first callers may both read the file, and the later one is kept.
    const auto started = std::chrono::steady_clock::now();
    auto set = diag::load_remote_crash_rules(app.paths());
    const auto count = set ? set->rules.size() : 0;
    diag::SharedRules rules = set ? std::make_shared<const diag::CrashRuleSet>(std::move(*set)) : nullptr;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    log::line("[q7] bộ luật crash bổ sung: {} luật, nạp {} ms", count, elapsed.count());
    *cache.remote.lock() = rules;
    return rules;
}

void invalidate_crash_rules(AppState& app)
{
    app.part<CrashRuleCache>().remote.lock()->reset();
}

} // namespace q7::app

namespace q7::app {

namespace {

constexpr std::uint64_t largest_rules = 4 * 1024 * 1024;
constexpr auto check_interval = std::chrono::hours(24);

bool is_sendable_etag(std::string_view tag)
{
    return !tag.empty() && tag.size() < 200 && std::ranges::all_of(tag, [](char c) { return c > 0 && c < 0x7F; });
}

bool is_printable_header(std::string_view value)
{
    return std::ranges::all_of(value, [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

/// Puts rules that were just checked in force, so that they are not compiled a second time.
void keep_crash_rules(AppState& app, diag::CrashRuleSet rules)
{
    *app.part<CrashRuleCache>().remote.lock() = std::make_shared<const diag::CrashRuleSet>(std::move(rules));
}

void stamp_check(const fs::path& folder)
{
    log::if_failed(os::write_file_atomic(folder / "crashkv.checked", to_rfc3339(now())), "crash rules check");
}

/// "Fresh", "NotModified", "Disabled" or the number of rules of a new document.
Result<std::string> check_remote_crash_rules(AppState& app)
{
    const auto base = endpoints::meta_api();
    if (!base) {
        return std::string("Disabled");
    }
    const auto url = std::string(text::trim_end(*base, "/")) + "/diag/rules.json";
    const auto document = diag::crash_rules_cache_path(app.paths());
    const auto folder = document.parent_path();
    const bool cached = os::file_info(document).has_value();
    // A mark from the future, left by a clock that was set back, says nothing of when the rules were last asked for.
    if (const auto checked = os::file_info(folder / "crashkv.checked");
        cached && checked && checked->modified <= now() && now() - checked->modified < check_interval) {
        return std::string("Fresh");
    }
    if (auto made = os::create_dirs(folder); !made) {
        return std::move(made.error());
    }
    // The cap ends a longer body as soon as it is passed, before it is held whole.
    net::Request request{.url = url, .timeout = 20s, .max_body = largest_rules};
    const auto tag = os::read_file(folder / "crashkv.etag");
    if (cached && tag && is_sendable_etag(text::trim(*tag))) {
        request.headers.push_back({"If-None-Match", std::string(text::trim(*tag))});
    }
    auto reply = app.http().send(request);
    if (!reply && reply.error().kind == net::Failure::Kind::too_large) {
        return ErrorInfo(ErrorCode::parse, "crash rules file is too large").with_detail("url", url);
    }
    if (!reply) {
        return std::move(reply.error().error).with_detail("url", url);
    }
    if (reply->status == 304 && cached) {
        stamp_check(folder);
        return std::string("NotModified");
    }
    if (reply->status != 200) {
        return ErrorInfo(ErrorCode::http, fmt::format("HTTP {}", reply->status)).with_detail("url", url);
    }
    if (!text::is_valid_utf8(reply->body)) {
        return ErrorInfo(ErrorCode::parse, "crash rules file is not UTF-8").with_detail("url", url);
    }
    auto rules = TRY(diag::merge_remote_crash_rules(reply->body));
    const auto count = rules.rules.size();
    TRY(os::write_file_atomic(document, reply->body));
    const auto etag = reply->header("etag");
    if (etag && is_printable_header(*etag)) {
        log::if_failed(os::write_file_atomic(folder / "crashkv.etag", *etag), "crash rules tag");
    } else {
        log::if_failed(os::remove_file_if_exists(folder / "crashkv.etag"), "crash rules tag");
    }
    stamp_check(folder);
    keep_crash_rules(app, std::move(rules));
    return fmt::format("bản mới {} luật", count);
}

} // namespace

Duration crash_rules_refresh_delay()
{
    const auto value = os::env("Q7_CRASH_RULES_DELAY_MS").value_or("");
    const auto millis = text::is_digits(value) ? text::to_number<std::uint64_t>(value) : std::nullopt;
    return millis ? Duration(static_cast<Duration::rep>(std::min<std::uint64_t>(*millis, INT64_MAX))) : 25s;
}

void start_crash_rules_refresh(AppState& app)
{
    app.run_in_background("crash rules", [&app] {
        if (!sleep_for(app.quitting(), crash_rules_refresh_delay())) {
            return;
        }
        // What it fetches stays in the data folder, which must not change while it moves.
        const auto writing = app.jobs().writing();
        const auto outcome = writing ? check_remote_crash_rules(app) : Result<std::string>(writing.error());
        if (outcome) {
            log::line("[q7] bộ luật crash Korvane: {}", *outcome);
        } else {
            log::line("[q7] bộ luật crash Korvane: không tải được ({}) — giữ bản đang có", outcome.error().to_string());
        }
        crash_rules(app);
    });
}

} // namespace q7::app
