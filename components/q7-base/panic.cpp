#include "q7-base/panic.hpp"

#include "q7-base/guarded.hpp"
#include "q7-base/log.hpp"

namespace q7 {
namespace {

Guarded<std::function<void(const Panic&)>> panic_handler;

ErrorInfo report(const Panic& panic)
{
    log::line("[q7] panic in {}: {}", panic.where, panic.what);
    if (const auto handler = panic_handler.copy()) {
        handler(panic);
    }
    return {ErrorCode::other, "internal error: " + panic.what};
}

} // namespace

void set_panic_handler(std::function<void(const Panic&)> handler)
{
    *panic_handler.lock() = std::move(handler);
}

Result<void> catch_panic(std::string_view where, const std::function<void()>& work)
{
    try {
        work();
        return {};
    } catch (const std::exception& exception) {
        return report({std::string(where), exception.what()});
    } catch (...) {
        return report({std::string(where), "unknown exception"});
    }
}

} // namespace q7
