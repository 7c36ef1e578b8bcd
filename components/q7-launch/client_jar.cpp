/*
 * Gives a version that runs under another name its own client jar in the shared folder, then swaps
 * the class path entry to match. A stamp of size and modification time tells whether that work is
 * already done. A linked jar is compared by its own stamp, while an unsigned copy differs from its
 * source and so keeps the source's stamp in a side file. The plan changes only after the jar is in
 * place.
 */
#include "q7-launch/client_jar.hpp"

#include "q7-archive/zip_writer.hpp"
#include "q7-base/regex.hpp"
#include "q7-launch/legacy_forge.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"
#include "q7-store/objects.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::launch {

namespace {

// Matches in any letter case and only directly inside the folder: META-INF/KEY.RSA is dropped,
// while META-INF/MANIFEST.MF and META-INF/a/KEY.RSA stay.
bool is_not_signature(std::string_view entry)
{
    static const Regex signature(R"((?i)META-INF/[^/]*\.(SF|DSA|RSA|EC))");
    return !signature.match(entry);
}

/// Changes whenever the file does.
Result<std::string> stamp_of(const fs::path& file)
{
    const auto info = TRY(os::file_info(file));
    return fmt::format("{} {}", info.size, info.modified.time_since_epoch().count());
}

Result<void> make_unsigned_client_jar(const fs::path& source, const fs::path& target, const std::stop_token& stop)
{
    const auto stamp = TRY(stamp_of(source));
    const auto stamp_file = os::path_with_suffix(target, ".q7src");
    // A missing or unreadable stamp file compares unequal, and so leads to a new copy.
    if (os::is_file(target) && os::read_file(stamp_file) == stamp) {
        return {};
    }
    auto copied = archive::copy_zip(source, target, is_not_signature, stop);
    if (failed_with(copied, ErrorCode::parse)) {
        copied.error().message.insert(0, "broken client jar: ");
    }
    TRY(copied);
    // Comes after the copy, so the new stamp is recorded only once the jar is complete.
    return os::write_file_atomic(stamp_file, stamp);
}

Result<void> link_client_jar(const fs::path& source, const fs::path& target)
{
    const auto stamp = TRY(stamp_of(source));
    // A missing target has no stamp, compares unequal and gets linked.
    if (stamp_of(target) != stamp) {
        TRY(store::link_or_copy_file(source, target));
    }
    return {};
}

} // namespace

Result<void> place_client_jar(meta::LaunchPlan& plan, const fs::path& shared_dir, const std::stop_token& stop)
{
    if (plan.version_id == plan.version.id) {
        return {};
    }
    const auto own_jar = TRY(meta::client_jar_path(plan.version.id));
    const auto source = shared_dir / plan.client_jar;
    const auto target = shared_dir / own_jar;
    TRY(is_legacy_forge(plan.version) ? make_unsigned_client_jar(source, target, stop)
                                      : link_client_jar(source, target));
    // Replaces in place, so the jar keeps its position in the class path order.
    std::ranges::replace(plan.classpath, plan.client_jar, own_jar);
    return {};
}

} // namespace q7::launch
