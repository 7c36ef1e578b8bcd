/*
 * Finds the mods that make the game crash by starting it with ever smaller sets of them. `run`
 * confirms the crash with all mods, rules out a crash without them, lets `search` narrow down the
 * candidates and finally tests what the culprits depend on. Every start goes through `round`,
 * which adds dependencies, remembers the answer per set and writes the log. The shared cancel flag
 * is read there too, and a cancel travels up as an error that `run` turns into a normal report.
 */
#include "q7-diag/bisect_search.hpp"

#include "q7-base/text.hpp"
#include "q7-os/files.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <span>

namespace q7::diag {

std::optional<std::string> find_crash_marker(std::string_view text)
{
    static constexpr std::array<std::string_view, 11> markers{
        "Incompatible mods found",
        "Mod resolution failed",
        "Mod resolution encountered an incompatible mod set",
        "---- Minecraft Crash Report ----",
        "Could not execute entrypoint",
        "A fatal error has been detected by the Java Runtime Environment",
        "Missing or unsupported mandatory dependencies",
        "ModLoadingException",
        "Failed to complete lifecycle event",
        "Encountered an unexpected exception",
        "Error loading mods",
    };
    // The earliest matching line wins, whatever the order of the markers. The comparison is
    // case-sensitive.
    for (const auto line : text::split(text, "\n")) {
        if (std::ranges::any_of(markers, [&](std::string_view marker) { return line.contains(marker); })) {
            return std::string(text::first_chars(text::trim(line), 200));
        }
    }
    return std::nullopt;
}

std::string read_tail_written_since(const fs::path& path, std::uint64_t limit, Timestamp since)
{
    const auto info = os::file_info(path);
    if (!info || info->modified < since) {
        return {};
    }
    // A tail can begin in the middle of a character, so the text is made valid after the cut.
    return text::to_valid_utf8(os::read_file_tail(path, limit).value_or(""));
}

ErrorInfo bisect_cancelled_error()
{
    // `run` recognises a cancel by this exact reason, so the two strings must stay the same.
    return ErrorInfo(ErrorCode::other, "bisect cancelled").with_detail("reason", "bisectCancelled");
}

// ---- The search ----

namespace {

std::uint32_t ceil_log2(std::size_t count)
{
    // Five gives bit_width(4) = 3 and eight gives bit_width(7) = 3. The check for less than two
    // also keeps `count - 1` from wrapping at zero.
    return count < 2 ? 0 : static_cast<std::uint32_t>(std::bit_width(count - 1));
}

} // namespace

std::uint32_t initial_bisect_estimate(std::size_t candidates)
{
    return candidates < 2 ? 3 : ceil_log2(candidates) + 3;
}

BisectSearch::BisectSearch(ModGraph graph, Launch launch, Progress progress, const std::atomic<bool>& cancel)
    : graph_(std::move(graph)), launch_(std::move(launch)), progress_(std::move(progress)), cancel_(cancel)
{
}

Result<bool> BisectSearch::round(const NodeSet& enabled, std::string_view phase)
{
    // Results are stored under the full set with dependencies, so two different requests that lead
    // to the same mods share one start.
    const auto on = dependency_closure(graph_, enabled);
    if (const auto known = tested_.find(on); known != tested_.end()) {
        return known->second;
    }
    if (cancel_) {
        return bisect_cancelled_error();
    }
    ++round_;
    // The search can need more rounds than foreseen, and the progress must not show round 9 of 8.
    estimate_ = std::max(estimate_, round_);
    const RoundInfo info{round_, estimate_, on.size(), graph_.nodes.size(), std::string(phase)};
    progress_(info);
    const auto started = std::chrono::steady_clock::now();
    // An error leaves here before anything is stored: the round has been counted, but the set is
    // neither logged nor remembered as tested.
    auto result = TRY(launch_(on, info));
    // The flag is read again because a start that was cut short says nothing about its mods.
    // Storing its result would steer the search wrong.
    if (cancel_) {
        return bisect_cancelled_error();
    }
    RoundLog entry{.info = info,
                   .crashed = result.crashed,
                   .secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                   .why = std::move(result.why),
                   .on = {}};
    for (const auto node : on) {
        entry.on.push_back(graph_.nodes[node].file);
    }
    log_.push_back(std::move(entry));
    tested_[on] = result.crashed;
    return result.crashed;
}

// Expects `base` with all `candidates` to crash, and returns the candidates responsible. A list of
// one is returned without a start, on the strength of that precondition.
Result<std::vector<std::size_t>> BisectSearch::search(const std::vector<std::size_t>& candidates, const NodeSet& base,
                                                      std::string_view phase)
{
    if (candidates.size() < 2) {
        return candidates;
    }
    const auto with = [&](const NodeSet& set, std::span<const std::size_t> more) {
        auto all = set;
        all.insert(more.begin(), more.end());
        return all;
    };
    const auto halves = [](std::span<const std::size_t> list) {
        const auto half = list.size() / 2;
        return std::pair{std::vector(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(half)),
                         std::vector(list.begin() + static_cast<std::ptrdiff_t>(half), list.end())};
    };
    auto current = candidates;
    while (current.size() >= 2) {
        auto [first, second] = halves(current);
        // When the first half doesn't crash, the second is taken without a test. If number 5 of 0
        // to 7 is guilty, the starts are 0-3 (no), 4-5 (yes) and 4 (no), which leaves 5.
        current = TRY(round(with(base, first), phase)) ? std::move(first) : std::move(second);
    }
    // That assumption is checked here: if the crash needs mods from both halves, the one left over
    // doesn't crash alone. When the last half tested was the one kept, the answer is already known
    // and costs no start.
    if (TRY(round(with(base, current), phase))) {
        return current;
    }
    // Only some mods together make the crash.
    const auto [first, second] = halves(candidates);
    // The loop began with this same set, so the answer comes from memory.
    if (TRY(round(with(base, first), phase))) {
        return search(first, base, phase);
    }
    if (TRY(round(with(base, second), phase))) {
        return search(second, base, phase);
    }
    estimate_ += ceil_log2(first.size()) + ceil_log2(second.size());
    // Each half is searched with the other's needed part kept on. If B and C of A, B, C, D crash
    // only together, A and B are searched with C and D on, giving B. Then C and D are searched
    // with just B on, giving C. The second search needs the result of the first, so the order
    // matters.
    auto guilty = TRY(search(first, with(base, second), phase));
    const auto rest = TRY(search(second, with(base, guilty), phase));
    guilty.insert(guilty.end(), rest.begin(), rest.end());
    return guilty;
}

Result<BisectReport> BisectSearch::run()
{
    const auto started = std::chrono::steady_clock::now();
    BisectReport report{.at = now()};
    report.total_mods = graph_.nodes.size();
    const auto candidates = bisect_candidates(graph_);
    estimate_ = initial_bisect_estimate(candidates.size());

    const auto phases = [&]() -> Result<std::vector<std::size_t>> {
        if (graph_.nodes.empty()) {
            return std::vector<std::size_t>{};
        }
        NodeSet all;
        for (std::size_t i = 0; i < graph_.nodes.size(); ++i) {
            all.insert(i);
        }
        // `search` builds on a set that crashes, so nothing is narrowed down unless the full
        // folder does.
        if (!TRY(round(all, "verify"))) {
            report.outcome = BisectOutcome::not_reproduced;
            return std::vector<std::size_t>{};
        }
        if (TRY(round({}, "baseline"))) {
            report.outcome = BisectOutcome::not_mod_related;
            return std::vector<std::size_t>{};
        }
        auto guilty = TRY(search(candidates, {}, "search"));
        report.outcome = BisectOutcome::found;
        const NodeSet culprits(guilty.begin(), guilty.end());
        NodeSet libs = dependency_closure(graph_, culprits);
        std::erase_if(libs, [&](std::size_t node) { return culprits.contains(node); });
        // A mod can look guilty only because it pulls in a broken library. If the dependencies
        // crash without the culprits, the search is repeated among them and its result replaces
        // the first one.
        if (!libs.empty() && TRY(round(libs, "library"))) {
            return search({libs.begin(), libs.end()}, {}, "library");
        }
        return guilty;
    };
    auto guilty = phases();
    if (!guilty) {
        const auto reason = guilty.error().context.find("reason");
        if (reason == guilty.error().context.end() || reason->second != "bisectCancelled") {
            return std::unexpected(std::move(guilty.error()));
        }
        // Overwrites whatever was set before, since a cancel during the library phase arrives when
        // the outcome already says `found`. The rounds done so far still go into the report.
        report.outcome = BisectOutcome::cancelled;
        guilty = std::vector<std::size_t>{};
    }
    const NodeSet culprits(guilty->begin(), guilty->end());
    for (const auto node : culprits) {
        const auto& mod = graph_.nodes[node];
        report.culprits.push_back({mod.file, mod.name, mod.ids});
    }
    for (const auto node : dependency_closure(graph_, culprits)) {
        if (!culprits.contains(node)) {
            report.with_deps.push_back(graph_.nodes[node].file);
        }
    }
    // Counts starts of the game, so sets answered from memory are not included.
    report.rounds = round_;
    report.secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    report.log = std::move(log_);
    return report;
}

} // namespace q7::diag
