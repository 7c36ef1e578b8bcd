/*
 * Installs a Mojang runtime, or repairs one, from a manifest that lists its files, folders and
 * links. The manifest is checked against its SHA-1 and sorted into a Layout with normalised paths;
 * then folders are made, missing files fetched, executable modes set and links created, in that
 * order. Files with an LZMA form are downloaded into a work folder and unpacked into place. The
 * runtime folder is locked before any of this, and the file index is updated only after every
 * missing file has arrived.
 */
#include "q7-java/mojang_runtime.hpp"

#include "q7-archive/lzma.hpp"
#include "q7-base/log.hpp"
#include "q7-base/threads.hpp"
#include "q7-java/package.hpp"
#include "q7-java/runtime_folder.hpp"
#include "q7-net/get.hpp"
#include "q7-net/hash.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"
#include "q7-os/links.hpp"
#include "q7-os/tree.hpp"
#include "q7-store/ensure.hpp"

#include <algorithm>
#include <set>

namespace q7::java {

namespace {

struct FileDownloads {
    std::optional<DownloadInfo> lzma;
    DownloadInfo raw;
};
Q7_RECORD(FileDownloads, lzma, raw);

struct RegularFile {
    bool executable = false;
    FileDownloads downloads;
};
Q7_RECORD(RegularFile, (executable, defaulted), downloads);

struct Directory {};
Q7_RECORD(Directory);

struct Link {
    std::string target;
};
Q7_RECORD(Link, target);

using RtFile = std::variant<RegularFile, Directory, Link>;
Q7_VARIANT(RtFile, "type", "file", "directory", "link");

struct ComponentManifest {
    std::map<std::string, RtFile> files;
};
Q7_RECORD(ComponentManifest, files);

/// A manifest with its paths checked, sorted by what has to be done.
struct Layout {
    /// With those that are only implied; a folder comes before its content.
    std::set<fs::path> folders;
    std::vector<net::FileSpec> files;
    /// The LZMA form of the files that have one.
    std::map<RelPath, net::FileSpec> packed;
    std::vector<RelPath> executables;
    std::map<RelPath, std::string> links;
};

Result<ComponentManifest> fetch_component_manifest(const JavaContext& context, const MojangRuntime& runtime)
{
    const auto& manifest = runtime.entry.manifest;
    const net::Hashes expected{.sha1 = manifest.sha1};
    // The hash is part of the name, so a changed manifest gets a new cache file and never meets
    // the old one.
    const auto name = TRY(normalize_rel_path(fmt::format("{}-{}.json", runtime.component, manifest.sha1)));
    const auto cache = context.cache_dir() / name;
    // A cache file that can't be read or fails its hash is treated as absent, and is replaced by
    // the download below.
    if (const auto cached = os::read_file(cache); cached && net::check_bytes_hashes(*cached, expected, name.str())) {
        return json::parse<ComponentManifest>(*cached, cache.native());
    }
    const auto body = TRY(net::get_with_retry(context.http(), {manifest.url}));
    // Checked before it is written, so that a wrong answer doesn't reach the cache.
    TRY(net::check_bytes_hashes(body, expected, manifest.url));
    TRY(os::write_file_atomic(cache, body));
    return json::parse<ComponentManifest>(body, manifest.url);
}

net::FileSpec file_spec(const DownloadInfo& download, RelPath path)
{
    return {.urls = {download.url}, .path = std::move(path), .size = download.size, .hashes = {.sha1 = download.sha1}};
}

void add_file(Layout& layout, const RelPath& path, const RegularFile& file)
{
    layout.files.push_back(file_spec(file.downloads.raw, path));
    if (file.downloads.lzma) {
        // The suffix is added to a path that is already normalised, so it isn't checked again. The
        // key stays the unpacked path, by which fetch_files looks it up.
        layout.packed[path] = file_spec(*file.downloads.lzma, RelPath::trusted(path.str() + ".lzma"));
    }
    if (file.executable) {
        layout.executables.push_back(path);
    }
}

Result<Layout> layout_of(const ComponentManifest& manifest)
{
    Layout layout;
    for (const auto& [name, entry] : manifest.files) {
        const auto path = TRY(normalize_rel_path(name));
        auto parent = fs::path(path.str()).parent_path();
        // A folder is never in the set without its parents, so the climb can stop at the first one
        // already known. "bin/server/a" adds "bin/server" and "bin"; "bin/b" then stops at once.
        while (!parent.empty() && layout.folders.insert(parent).second) {
            parent = parent.parent_path();
        }
        if (const auto* file = std::get_if<RegularFile>(&entry)) {
            add_file(layout, path, *file);
        } else if (const auto* link = std::get_if<Link>(&entry)) {
            // Checked for all links here, before the caller changes anything in the runtime's
            // folder.
            if (!link_stays_inside(path, link->target)) {
                return ErrorInfo(ErrorCode::unsafe_path, "a runtime link points outside the runtime")
                    .with_detail("path", path.str())
                    .with_detail("target", link->target);
            }
            layout.links[path] = link->target;
        } else {
            layout.folders.emplace(path.str());
        }
    }
    return layout;
}

/// Every folder is a real one, even where an earlier release had a link, so that nothing is written through a link.
Result<void> make_folders(const fs::path& root, const Layout& layout)
{
    for (const auto& folder : layout.folders) {
        const auto path = root / folder;
        const auto found = os::link_info(path);
        // The entry itself is examined, so a link to a folder doesn't pass as one. It is removed
        // below and a real folder takes its place.
        if (found && found->is_dir()) {
            continue;
        }
        TRY(os::remove_file_if_exists(path));
        TRY(os::create_dirs(path));
    }
    return {};
}

// Size and hash are taken from the unpacked bytes as they are written to a part file, which is
// committed only when both match. The expected size must be set, because wrong_size dereferences
// it; file_spec sets it for every file.
Result<void> decompress_lzma_file(const fs::path& source, const fs::path& target, const net::FileSpec& expected,
                                  const std::stop_token& stop)
{
    auto part = TRY(os::PartFile::create(target));
    net::HasherSet hasher(expected.hashes);
    std::uint64_t size = 0;
    const auto wrong_size = [&] {
        return ErrorInfo(ErrorCode::size_mismatch, "size after decompression doesn't match")
            .with_detail("path", target)
            .with_detail("expected", *expected.size)
            .with_detail("actual", size);
    };
    const auto take = [&](std::string_view piece) -> Result<void> {
        size += piece.size();
        hasher.update(piece);
        // The piece is counted before it is written, so output beyond the expected size never
        // reaches the disk. With 100 bytes expected and pieces of 60 and 50, the second makes 110
        // and stops the decoding.
        return size > expected.size ? wrong_size() : part.file().write(piece);
    };
    TRY(archive::decode_lzma_file(source, take, stop));
    // Too much output has already failed in take, so this catches output that ended early.
    if (size != expected.size) {
        return wrong_size();
    }
    TRY(net::check_hashes(expected.hashes, hasher.finish(), target.native()));
    return part.commit();
}

/// Tries every file, and reports the first failure.
Result<void> fetch_files(const net::HttpClient& http, const RuntimeFolder& folder, const Layout& layout,
                         const std::vector<net::FileSpec>& missing, const ProgressReporter& progress)
{
    std::vector<net::FileSpec> plain;
    std::vector<net::FileSpec> packed;
    std::vector<net::FileSpec> unpacked;
    for (const auto& file : missing) {
        const auto lzma = layout.packed.find(file.path);
        if (lzma == layout.packed.end()) {
            plain.push_back(file);
        } else {
            // Both lists grow together: packed[i] is the download that unpacks to unpacked[i], and
            // the parallel loop relies on it.
            packed.push_back(lzma->second);
            unpacked.push_back(file);
        }
    }

    // One slot for each file, sized beforehand, lets every worker store its result without a lock.
    std::vector<Result<void>> outcomes(packed.size());
    // The results are kept and not returned at once, so a failed download doesn't stop the other
    // files from arriving.
    const auto plain_downloads = net::download_files(http, plain, folder.path(), progress);
    const auto packed_downloads = net::download_files(http, packed, folder.work_dir(), progress);
    parallel_for(packed.size(), processor_count(), [&](std::size_t i) {
        outcomes[i] = decompress_lzma_file(folder.work_dir() / packed[i].path, folder.path() / unpacked[i].path,
                                           unpacked[i], http.quit_token());
    });
    // Runs after success and failure alike, and before the first return. Failing to remove the
    // work folder is only logged.
    log::if_failed(os::remove_tree(folder.work_dir(), http.quit_token()), "Java downloads not removed");

    TRY(plain_downloads);
    // Download errors are returned ahead of unpacking errors, since a file that didn't arrive
    // can't be unpacked either.
    TRY(packed_downloads);
    // First by position in the list, not by time.
    const auto failure = std::ranges::find_if(outcomes, std::logical_not());
    return failure == outcomes.end() ? Result<void>() : *failure;
}

Result<void> make_links(const fs::path& root, const Layout& layout)
{
    std::vector<fs::path> made;
    for (const auto& [path, target] : layout.links) {
        const auto link = root / path;
        // A link with another target is removed so that it can be made anew. One that is already
        // right stays, and its name counts as taken below.
        if (const auto text = os::read_link(link); text && *text != target) {
            TRY(os::remove_file(link));
        }
        // A file or folder that already has the name is left alone. An empty target makes no link.
        if (!target.empty() && !os::name_taken(link)) {
            TRY(os::create_symlink(target, link));
            made.push_back(link);
        }
    }
    // Only now is it known which lead nowhere: a link may name another.
    for (const auto& link : made) {
        if (!os::path_exists(link)) {
            TRY(os::remove_file(link));
        }
    }
    return {};
}

} // namespace

Result<fs::path> install_mojang_runtime(const JavaContext& context, store::FileIndex& index, Target target,
                                        const MojangRuntime& runtime, const ProgressReporter& progress)
{
    const auto folder = TRY(RuntimeFolder::lock(context, target, runtime.component));
    const auto manifest = TRY(fetch_component_manifest(context, runtime));
    const auto layout = TRY(layout_of(manifest));
    // Folders come before the check and the downloads, so that neither goes through an old link.
    TRY(make_folders(folder.path(), layout));

    const store::CheckOptions options{.stop = context.http().quit_token()};
    const auto missing = TRY(store::find_missing(index, folder.path(), layout.files, options)).files;
    if (!missing.empty()) {
        // After a failure nothing is recorded: the next call hashes what arrived, and finds what is still damaged.
        if (const auto fetched = fetch_files(context.http(), folder, layout, missing, progress); !fetched) {
            return fetched.error().with_detail("component", runtime.component);
        }
        // Only the files just fetched are recorded; find_missing has accepted the others.
        TRY(store::record_files_indexed(index, folder.path(), missing));
    }
    // Covers all executables and not just the fetched ones, so a mode that was lost is restored
    // even when no file was missing.
    for (const auto& path : layout.executables) {
        TRY(os::set_mode(folder.path() / path, os::mode_executable));
    }
    // Links come last because make_links removes new ones that lead nowhere, and their targets
    // must exist by then.
    TRY(make_links(folder.path(), layout));

    // Even with every file in place, the install counts as failed if no Java home is found.
    const auto home = folder.java_home("jre.bundle/Contents/Home");
    return home ? Result<fs::path>(*home) : folder.executable_missing("mojang");
}

} // namespace q7::java
