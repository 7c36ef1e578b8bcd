#include "app/diag/crash_rules.hpp"

#include "app/core/app_state.hpp"
#include "q7-base/guarded.hpp"
#include "q7-base/log.hpp"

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
