/*
 * Keeps the import sources in one locked table, from which they are found by token. A source is
 * added, then given its scan, and only then can it be taken for an import. Callers get copies, so
 * nothing refers into the table once the lock is released.
 */
#include "app/import/sources.hpp"

namespace q7::app {
namespace {

Result<ImportSource> find_in(const std::map<std::string, ImportSource>& sources, const std::string& token)
{
    const auto found = sources.find(token);
    if (found == sources.end()) {
        return ErrorInfo(ErrorCode::not_found, "import source expired").with_detail("reason", "importExpired");
    }
    return found->second;
}

} // namespace

std::string ImportSources::add(ImportSource source)
{
    const auto table = table_.lock();
    // Counts up and never back, so the token of a forgotten source, such as `src1`, is not given
    // to a later one.
    auto token = "src" + std::to_string(++table->added);
    table->sources.emplace(token, std::move(source));
    return token;
}

Result<ImportSource> ImportSources::find(const std::string& token) const
{
    return find_in(table_.lock()->sources, token);
}

void ImportSources::keep_scan(const std::string& token, pack::FolderScan scan)
{
    const auto table = table_.lock();
    // The source may have been forgotten while it was scanned; its scan is then dropped.
    if (const auto found = table->sources.find(token); found != table->sources.end()) {
        found->second.scan = std::move(scan);
    }
}

Result<ImportSource> ImportSources::take_for_import(const std::string& token)
{
    const auto table = table_.lock();
    auto source = TRY(find_in(table->sources, token));
    // Checked before the erase, so that a source refused here keeps its token and can still be
    // scanned.
    if (!source.scan) {
        return ErrorInfo(ErrorCode::other, "scan the source first");
    }
    // `source` is a copy that shares the unpacked folder, which therefore outlives the erase. A
    // picked folder has no `tmp` and keeps its token for further imports.
    if (source.tmp) {
        table->sources.erase(token);
    }
    return source;
}

std::vector<std::shared_ptr<os::ScratchDir>> ImportSources::forget(const std::vector<std::string>& tokens)
{
    std::vector<std::shared_ptr<os::ScratchDir>> held;
    const auto table = table_.lock();
    for (const auto& token : tokens) {
        // Unknown tokens are skipped. The folder's pointer moves to the caller, so that deleting a
        // large tree does not happen under the lock.
        if (auto forgotten = table->sources.extract(token); forgotten && forgotten.mapped().tmp) {
            held.push_back(std::move(forgotten.mapped().tmp));
        }
    }
    return held;
}

} // namespace q7::app
