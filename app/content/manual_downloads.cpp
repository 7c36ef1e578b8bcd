/*
 * Keeps a list for each instance of the files that a person must download, and takes a file off it
 * once a match is found in a folder and put in place. The watch job, a direct scan and the folder
 * of a picked file all go through adopt_manual_downloads, and announce then tells the window what
 * still waits. The lists and the stop sources of the watches share one lock, while a separate lock
 * for each instance puts its scans in a row.
 */
#include "app/content/manual_downloads.hpp"

#include "app/content/catalogs.hpp"
#include "app/content/file_hashes.hpp"
#include "app/core/app_state.hpp"
#include "app/window/pickers.hpp"
#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-base/threads.hpp"
#include "q7-content/install/install.hpp"
#include "q7-content/lists.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/files.hpp"

namespace q7::app {
namespace {

using content::CfManualFile;
using Folders = std::vector<fs::path>;
using Names = std::vector<std::string>;

constexpr Duration scan_interval = 2s;
constexpr Duration watch_limit = 15min;
/// What browsers call a download while it is under way.
constexpr std::array<std::string_view, 4> unfinished_suffixes{".crdownload", ".part", ".tmp", ".download"};

// Made on first use by `[]`, so it may hold an empty list, or a stop source that no job listens to
// yet.
struct Waiting {
    ManualFiles files;
    /// Ends the latest watch.
    std::stop_source watch;
};

struct ManualDownloads {
    Guarded<std::map<std::string, Waiting>> by_instance;
    /// The scans of one instance take turns, so that no file is adopted twice.
    KeyedMutex scanning;
};

// The lock lasts as long as the returned handle: to the end of the statement for a temporary, to
// the end of the scope for a named one.
auto waiting_lists(AppState& app)
{
    return app.part<ManualDownloads>().by_instance.lock();
}

// A folder given by the environment replaces the usual ones and is not checked for existence.
// Otherwise the result may be empty, and a scan then finds nothing.
Folders downloads_dirs()
{
    if (const auto given = os::env("Q7_DOWNLOADS_DIR").value_or(""); !text::trim(given).empty()) {
        return {given};
    }
    const auto home = os::home_dir();
    Folders folders;
    // Both sources often name the same folder, which must be listed once.
    for (const auto& folder : {os::xdg_download_dir(), home ? std::optional(*home / "Downloads") : std::nullopt}) {
        if (folder && os::is_dir(*folder) && !content::contains(folders, *folder)) {
            folders.push_back(*folder);
        }
    }
    return folders;
}

bool is_finished_file(const os::DirEntry& entry)
{
    return entry.info.is_file() && std::ranges::none_of(unfinished_suffixes, [&](std::string_view suffix) {
               return text::ends_with_ignore_case(entry.name, suffix);
           });
}

/// Only a file of the right size, or of the right name where no size is known, is read.
std::optional<CfManualFile> waiting_file_that_is(AppState& app, const std::string& instance, const os::DirEntry& entry)
{
    // The loop runs over a copy of the list, so moving `wanted` out leaves the shared list as it
    // was.
    for (auto& wanted : cf_manual_pending(app, instance)) {
        if (wanted.size == 0 ? text::equals_ignore_case(entry.name, wanted.file_name)
                             : entry.info.size == wanted.size) {
            const auto sha1 = app.part<FileHashes>().sha1_of(entry.path, entry.info.size, entry.info.modified);
            // A file of the right size but with another hash is no match; the search goes on, as
            // several wanted files may share a size.
            if (sha1 && text::equals_ignore_case(*sha1, wanted.sha1)) {
                return std::move(wanted);
            }
        }
    }
    return std::nullopt;
}

Result<Names> adopt_manual_downloads(AppState& app, const std::string& instance, const Folders& folders)
{
    // Held for the whole scan. The list is read again for each finished file, so a scan that had
    // to wait sees what the one before it took off.
    const auto turn = app.part<ManualDownloads>().scanning.lock(instance);
    const auto context = install_context(app);
    Names adopted;
    for (const auto& folder : folders) {
        // A folder that cannot be listed counts as empty, and the others are still scanned.
        for (const auto& entry : os::list_dir(folder).value_or(std::vector<os::DirEntry>())) {
            const auto wanted = is_finished_file(entry) ? waiting_file_that_is(app, instance, entry) : std::nullopt;
            if (!wanted) {
                continue;
            }
            const auto placed = TRY(content::adopt_manual_file(context, instance, *wanted, entry.path));
            log::line("[q7] CF tải tay: nhận {} (cỡ + sha1 khớp) ⇒ {}", entry.path.native(), placed.str());
            // Comes after the placing: when that fails, TRY leaves the scan with the error and the
            // file goes on waiting.
            std::erase_if((*waiting_lists(app))[instance].files,
                          [&](const CfManualFile& file) { return file.file_id == wanted->file_id; });
            adopted.push_back(wanted->project_name);
        }
    }
    return adopted;
}

ManualFiles announce(AppState& app, const std::string& instance, Names adopted)
{
    auto remaining = cf_manual_pending(app, instance);
    app.emit(cf_manual_event, {instance, remaining, std::move(adopted)});
    return remaining;
}

Result<Notes> watch_downloads(AppState& app, const std::string& instance, const std::stop_token& stop)
{
    const auto folders = downloads_dirs();
    log::line("[q7] CF tải tay: canh {} cho {} tệp", text::join(folders, ", "),
              cf_manual_pending(app, instance).size());
    const auto deadline = deadline_in(watch_limit);
    std::size_t total = 0;
    // Puts the count first: 3 files adopted and 2 left at the deadline give "cfadopted:3",
    // "cfleft:2", "cftimeout".
    const auto ending = [&](Notes notes) {
        notes.insert(notes.begin(), fmt::format("cfadopted:{}", total));
        return notes;
    };
    // The first scan runs at once, before any sleep. An instance that is deleted meanwhile ends
    // the watch as "cfstopped".
    for (; !stop.stop_requested() && app.instances().exists(instance); sleep_for(stop, scan_interval)) {
        if (auto adopted = TRY(adopt_manual_downloads(app, instance, folders)); !adopted.empty()) {
            total += adopted.size();
            announce(app, instance, std::move(adopted));
        }
        const auto left = cf_manual_pending(app, instance).size();
        // The list is also empty after cf_manual_forget, but then the stop has been requested too,
        // so that case does not pass for success.
        if (left == 0 && !stop.stop_requested()) {
            return ending({});
        }
        if (Clock::now() >= deadline) {
            return ending({fmt::format("cfleft:{}", left), "cftimeout"});
        }
    }
    return ending({"cfstopped"});
}

} // namespace

// Compares by file id, also within `files`: with 5 and 7 waiting, adding 7 and 9 leaves 5, 7, 9
// and gives 3.
std::size_t set_cf_manual_pending(AppState& app, const std::string& instance, const ManualFiles& files)
{
    const auto lists = waiting_lists(app);
    auto& waiting = (*lists)[instance].files;
    for (const auto& file : files) {
        if (std::ranges::count(waiting, file.file_id, &CfManualFile::file_id) == 0) {
            waiting.push_back(file);
        }
    }
    return waiting.size();
}

ManualFiles cf_manual_pending(AppState& app, const std::string& instance)
{
    const auto lists = waiting_lists(app);
    const auto* waiting = content::value_at(*lists, instance);
    return waiting ? waiting->files : ManualFiles();
}

void cf_manual_forget(AppState& app, const std::string& instance)
{
    // Held over both steps, so a watch that finds its list gone also finds its stop requested.
    const auto lists = waiting_lists(app);
    if (const auto forgotten = lists->extract(instance)) {
        forgotten.mapped().watch.request_stop();
    }
}

Result<JobId> spawn_cf_manual_watch(AppState& app, const std::string& instance)
{
    std::stop_source watch;
    // Swaps in the new stop source and stops the old one under a single lock, so two calls at once
    // cannot leave two watches running. The copies of a stop source share their state, so the
    // stored one reaches the job.
    std::exchange((*waiting_lists(app))[instance].watch, watch).request_stop();
    const auto title = std::to_string(cf_manual_pending(app, instance).size());
    return app.jobs().spawn_task({.kind = TaskKind::cfmanual, .title = title}, [=, &app](const Job& job) mutable {
        // Passes a stop of the job on to the watch, which thus has one token for both ways of
        // ending.
        const std::stop_callback on_quit(job.stop, [&] { watch.request_stop(); });
        return watch_downloads(app, instance, watch.get_token());
    });
}

// Sends the event even when nothing was adopted, unlike the watch.
Result<ManualFiles> cf_manual_scan(AppState& app, const std::string& instance)
{
    return announce(app, instance, TRY(adopt_manual_downloads(app, instance, downloads_dirs())));
}

Result<ManualFiles> cf_manual_choose(AppState& app, const std::string& instance)
{
    const auto chosen = pick_mod_or_pack(app.desktop());
    // Read after the picker closes, so that files adopted while it was open are not counted as
    // waiting.
    auto before = cf_manual_pending(app, instance);
    if (!chosen) {
        return before;
    }
    auto adopted = TRY(adopt_manual_downloads(app, instance, {chosen->parent_path()}));
    // A list that has become shorter although this scan adopted nothing means that another scan
    // took files in between, which is no error.
    if (adopted.empty() && cf_manual_pending(app, instance).size() == before.size()) {
        return ErrorInfo(ErrorCode::hash_mismatch,
                         "that file doesn't match any file this pack is waiting for (size or hash differs)")
            .with_detail("reason", "cfWrongFile");
    }
    return announce(app, instance, std::move(adopted));
}

} // namespace q7::app
