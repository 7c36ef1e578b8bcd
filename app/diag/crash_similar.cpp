/*
 * Looks for a known crash that resembles the instance's last one, when that one has no diagnosis.
 * `crash_similar` goes from the nearest source to the farthest: an answer kept in the record, the
 * downloaded rules run over the logs, and then the hub's matcher, which gets redacted evidence and
 * only with telemetry on. New answers are saved in the crash record, where a hub reply without a
 * hit also counts as checked.
 */
#include "app/diag/crash_similar.hpp"

#include "app/content/catalogs.hpp"
#include "app/core/app_state.hpp"
#include "app/core/settings.hpp"
#include "app/diag/crash_rules.hpp"
#include "app/diag/fix_job.hpp"
#include "app/diag/support_text.hpp"
#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-content/catalogs.hpp"
#include "q7-content/hub/client.hpp"
#include "q7-content/hub/sanitize.hpp"
#include "q7-diag/similar.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-store/instances.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace q7::app {

namespace {

// Applied twice: to the evidence as extracted, and again after redaction, which can change its
// length.
constexpr std::size_t evidence_limit = 61440;

std::optional<diag::Similar> similar_of(const std::vector<content::CrashHit>& hits)
{
    // Hits marked as context are passed over; the first of the others wins, so the hub's order
    // decides.
    const auto hit = std::ranges::find_if(hits, [](const auto& each) { return !each.context; });
    if (hit == hits.end()) {
        return std::nullopt;
    }
    // Converting a NaN or an out-of-range double to an unsigned integer is undefined. So NaN and
    // infinity give 0, 140 gives 100, -3 gives 0, and 87.9 is cut to 87.
    const auto score = std::isfinite(hit->score) ? std::clamp(hit->score, 0.0, 100.0) : 0.0;
    return diag::Similar{
        .source = "hub",
        .id = hit->id,
        .title = hit->title,
        .url = hit->url,
        .steps = hit->steps,
        .family = hit->family.empty() ? std::nullopt : std::optional(hit->family),
        .evidence = hit->evidence,
        .score = static_cast<std::uint32_t>(score),
    };
}

json::Value match_request(AppState& app, std::string_view id, std::string text)
{
    json::Object body{{"text", std::move(text)}};
    // An instance that can't be loaded is still asked about, with the text alone.
    if (const auto instance = app.instances().load(id)) {
        body.emplace_back("loader", debug_text(instance->loader.loader));
        if (!instance->mc.empty()) {
            body.emplace_back("mc", instance->mc);
        }
    }
    return body;
}

/// The matcher's first hit that is about this crash itself; an error when it could not be asked.
Result<std::optional<diag::Similar>> ask_catalog(AppState& app, std::string_view id, const std::string& evidence)
{
    // Redacted before it is shortened: a cut through a private string could leave a piece that the
    // redactor no longer recognizes.
    auto redacted = report_redactor(app, std::string(id)).redact_log(evidence);
    const auto length = redacted.size();
    const auto started = std::chrono::steady_clock::now();
    const auto& hub = catalogs(app).hub;
    auto body = match_request(app, id, std::string(text::first_chars(redacted, evidence_limit)));
    auto answer = TRY(content::hub_post_json<content::CrashMatch>(hub, "/crash/match", body));
    content::sanitize_crash_matches(answer.matches);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    log::line("[q7] crash/match: {} byte chữ ký đã che ⇒ {} bài ({} ms)", length, answer.matches.size(),
              elapsed.count());
    return similar_of(answer.matches);
}

} // namespace

Result<std::optional<diag::Similar>> crash_similar(AppState& app, std::string_view raw_id)
{
    const auto id = TRY(normalize_rel_path(raw_id)).str();
    const auto crash = diag::load_last_crash(app.paths(), id);
    if (!crash || crash->diagnosis) {
        return std::nullopt;
    }
    if (crash->similar) {
        return crash->similar;
    }
    const auto sources = collect_crash_logs(app, id, *crash);
    // Null without downloaded rules. The shared pointer keeps the set alive through the search
    // even if the cache is reset meanwhile.
    const auto rules = crash_rules(app);
    // Each save changes only the crash that was read: one dismissed or replaced meanwhile is left as it is.
    if (auto local = diag::find_local_similar(std::nullopt, rules.get(), sources)) {
        log::if_failed(diag::change_last_crash(app.paths(), id, crash->at,
                                               [&](diag::LastCrash& record) { record.similar = local; }),
                       "last crash not saved");
        return local;
    }
    // Comes after the local search on purpose: rules downloaded since the hub was asked can still
    // give an answer.
    if (crash->similar_checked || !app.settings().current().telemetry) {
        return std::nullopt;
    }
    const auto evidence = diag::extract_crash_evidence(sources, evidence_limit);
    if (text::trim(evidence).empty()) {
        return std::nullopt;
    }
    auto found = ask_catalog(app, id, evidence);
    if (!found) {
        log::line("[q7] crash/match lỗi: {}", found.error().to_string());
    }
    auto similar = found ? *found : std::nullopt;
    log::if_failed(diag::change_last_crash(app.paths(), id, crash->at,
                                           [&](diag::LastCrash& record) {
                                               // A failed request leaves the crash unchecked, so
                                               // the next call asks again; a reply without a hit
                                               // settles it.
                                               record.similar_checked = found.has_value();
                                               record.similar = similar;
                                           }),
                   "last crash not saved");
    return similar;
}

} // namespace q7::app
