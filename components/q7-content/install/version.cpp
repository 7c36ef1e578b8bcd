/*
 * Holds the checks and errors that installing shares between catalogs; each error carries details,
 * so that callers can act on it without reading its text.
 */
#include "q7-content/install/version.hpp"

namespace q7::content {

Result<RelPath> check_file_name(std::string_view name)
{
    auto checked = TRY(normalize_rel_path(name));
    // Looked for after normalizing, so that the test sees the path as it will be used: "a.jar"
    // passes and "mods/a.jar" is refused.
    if (checked.str().contains('/')) {
        return ErrorInfo(ErrorCode::unsafe_path, "file name contains a folder").with_detail("filename", name);
    }
    return checked;
}

Result<Sha1> sha1_of(const net::FileSpec& file)
{
    if (!file.hashes.sha1) {
        return ErrorInfo(ErrorCode::not_found, "the catalog gives no SHA-1 for this file, so it can't be checked")
            .with_detail("file", file.path.str());
    }
    return Sha1::parse(*file.hashes.sha1);
}

Result<void> check_instance_takes(const Instance& instance, ContentKind kind)
{
    if (kind == ContentKind::mod && instance.loader.loader == LoaderKind::vanilla) {
        return ErrorInfo(ErrorCode::unsupported, "vanilla instances can't load mods")
            .with_detail("reason", "vanillaMods");
    }
    return {};
}

// The planner reads both details: the slug to look for the project in the instance once more, and
// the title to name it in the note.
ErrorInfo no_fitting_version(std::string_view title, std::string_view slug)
{
    return ErrorInfo(ErrorCode::not_found, "no version matches the instance's game version and loader")
        .with_detail("title", title)
        .with_detail("slug", slug);
}

} // namespace q7::content
