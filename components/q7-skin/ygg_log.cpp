#include "q7-skin/ygg_log.hpp"

#include "q7-base/text.hpp"
#include "q7-base/time.hpp"
#include "q7-os/file.hpp"

#include <fmt/format.h>

namespace q7::skin {
namespace {

/// Each control character as its bytes in percent form, so that a request cannot write a line of its own.
std::string without_controls(std::string_view text)
{
    std::string shown;
    while (!text.empty()) {
        const auto rest = text;
        const auto c = text::pop_char(text);
        const auto bytes = rest.substr(0, rest.size() - text.size());
        if (!text::is_control(c)) {
            shown += bytes;
            continue;
        }
        for (const auto byte : bytes) {
            shown += fmt::format("%{:02X}", static_cast<unsigned char>(byte));
        }
    }
    return shown;
}

} // namespace

void SkinServerLog::note(std::string_view line)
{
    const auto held = request_bytes_.lock();
    write(entry_of(line));
}

void SkinServerLog::request(std::string_view method, std::string_view target, int status)
{
    const auto shown = text::first_bytes(target, most_target_bytes);
    const auto line = fmt::format("{} {}{} -> {}", without_controls(method), without_controls(shown),
                                  shown.size() < target.size() ? "…" : "", status);
    const auto logged = request_bytes_.lock();
    if (*logged >= most_request_bytes) {
        return;
    }
    const auto entry = entry_of(line);
    *logged += entry.size();
    write(*logged < most_request_bytes ? entry : entry_of("the log is full: further requests are not logged"));
}

std::string SkinServerLog::entry_of(std::string_view line)
{
    const auto at = now();
    return fmt::format("{}.{:03} {}\n", format_local(at, "%H:%M:%S"), unix_millis(at) % 1000, line);
}

void SkinServerLog::write(std::string_view entry) const
{
    if (file_.empty()) {
        return;
    }
    if (auto file = os::File::append(file_)) {
        (void)file->write(entry);
    }
}

} // namespace q7::skin
