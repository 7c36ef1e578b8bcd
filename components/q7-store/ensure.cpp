#include "q7-store/ensure.hpp"

#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-base/threads.hpp"
#include "q7-os/files.hpp"

#include <algorithm>

namespace q7::store {
namespace {

/// Looking at a file costs microseconds: fewer than this are not worth a thread.
constexpr std::size_t files_per_survey_thread = 500;
/// More threads than processors, so that some can wait for the disk.
constexpr std::size_t hash_threads_per_processor = 2;

enum class Verdict { missing, wrong, trusted, hashed, to_hash };

struct Finding {
    Verdict verdict = Verdict::missing;
    /// What to record: `sha1` is there once the file is hashed.
    FileRow row{};
};

std::string key_of(const fs::path& root, const net::FileSpec& file)
{
    // The same text as `root / file.path`, without parsing thousands of paths.
    return root.native() + (root.has_filename() ? "/" : "") + file.path.str();
}

FileRow row_of(std::string key, const os::FileInfo& info)
{
    const std::int64_t mtime = info.modified.time_since_epoch().count();
    return {std::move(key), static_cast<std::int64_t>(info.size), std::max<std::int64_t>(mtime, 0)};
}

bool vouches(const FileRow& recorded, const FileRow& found, const net::FileSpec& file)
{
    return recorded.size == found.size && recorded.mtime == found.mtime &&
           (!file.hashes.sha1 || text::equals_ignore_case(*file.hashes.sha1, recorded.sha1));
}

/// Judges a file as far as that is possible without reading it.
Result<Finding> survey(const net::FileSpec& file, const std::string& key, const std::optional<FileRow>& recorded)
{
    const auto info = os::link_info(key);
    if (failed_with(info, ErrorCode::not_found)) {
        return Finding{Verdict::missing};
    }
    if (!TRY(info).is_file() || file.size.value_or(info->size) != info->size) {
        return Finding{Verdict::wrong};
    }
    auto found = row_of(key, *info);
    const auto verdict = recorded && vouches(*recorded, found, file) ? Verdict::trusted : Verdict::to_hash;
    return Finding{verdict, std::move(found)};
}

Result<Finding> hash(const net::FileSpec& file, FileRow found, const std::stop_token& stop)
{
    if (stop.stop_requested()) {
        return ErrorInfo::stopped();
    }
    const auto actual = TRY(net::hash_file(found.path, file.hashes)).hashes;
    if (!net::check_hashes(file.hashes, actual, found.path)) {
        return Finding{Verdict::wrong};
    }
    found.sha1 = actual.sha1.value_or("");
    return Finding{Verdict::hashed, std::move(found)};
}

/// One check of a set of files. Its steps run in the order of their declaration.
class Check {
public:
    Check(const fs::path& root, std::span<const net::FileSpec> files)
        : files_(files), recorded_(files.size()), findings_(files.size())
    {
        keys_.reserve(files.size());
        for (const auto& file : files) {
            keys_.push_back(key_of(root, file));
        }
    }

    Result<void> look_up(FileIndex& index)
    {
        recorded_ = TRY(index.load(keys_));
        lookup_time_ = elapsed_since(started_);
        return {};
    }

    void survey_all()
    {
        const auto threads = std::min(processor_count(), 1 + (files_.size() / files_per_survey_thread));
        parallel_for(files_.size(), threads,
                     [&](std::size_t i) { findings_[i] = survey(files_[i], keys_[i], recorded_[i]); });
        survey_time_ = elapsed_since(started_) - lookup_time_;
    }

    void hash_doubtful(const std::stop_token& stop)
    {
        std::vector<std::size_t> doubtful;
        for (std::size_t i = 0; i < findings_.size(); ++i) {
            if (findings_[i] && findings_[i]->verdict == Verdict::to_hash) {
                doubtful.push_back(i);
            }
        }
        parallel_for(doubtful.size(), hash_threads_per_processor * processor_count(), [&](std::size_t n) {
            const auto i = doubtful[n];
            findings_[i] = hash(files_[i], std::move(findings_[i]->row), stop);
        });
        log_timing(doubtful.size());
    }

    Result<MissingFiles> conclude(FileIndex& index)
    {
        MissingFiles missing{.counts = {.total = files_.size()}};
        std::vector<FileRow> verified;
        std::vector<std::string> refuted;
        for (std::size_t i = 0; i < findings_.size(); ++i) {
            auto [verdict, row] = TRY(std::move(findings_[i]));
            if (verdict == Verdict::trusted) {
                ++missing.counts.trusted;
            } else if (verdict == Verdict::hashed) {
                ++missing.counts.hashed;
                verified.push_back(std::move(row));
            } else {
                missing.counts.wrong += verdict == Verdict::wrong ? 1 : 0;
                missing.files.push_back(files_[i]);
                refuted.push_back(keys_[i]);
            }
        }
        TRY(index.upsert(verified));
        TRY(index.erase(refuted));
        return missing;
    }

private:
    void log_timing(std::size_t files_read) const
    {
        if (!log::timing_enabled()) {
            return;
        }
        const auto rows = std::ranges::count_if(recorded_, [](const auto& row) { return row.has_value(); });
        const auto hash_time = elapsed_since(started_) - lookup_time_ - survey_time_;
        log::line("[q7-timing] find_missing {} tệp: tra sổ {} ms ({} dòng), liệt kê thư mục {} ms, "
                  "kiểm từng tệp {} ms ({} tệp)",
                  files_.size(), lookup_time_.count(), rows, survey_time_.count(), hash_time.count(), files_read);
    }

    std::span<const net::FileSpec> files_;
    std::vector<std::string> keys_;
    std::vector<std::optional<FileRow>> recorded_;
    std::vector<Result<Finding>> findings_;

    Clock::time_point started_ = Clock::now();
    Duration lookup_time_{};
    Duration survey_time_{};
};

Result<FileRow> row_of_fresh_file(const fs::path& root, const net::FileSpec& file)
{
    const auto key = key_of(root, file);
    auto row = row_of(key, TRY(os::file_info(key)));
    const auto sha1 = file.hashes.sha1 ? file.hashes.sha1 : TRY(net::hash_file(key)).hashes.sha1;
    row.sha1 = text::to_lower(sha1.value_or(""));
    return row;
}

} // namespace

Result<MissingFiles> find_missing(FileIndex& index, const fs::path& root, std::span<const net::FileSpec> files,
                                  const CheckOptions& options)
{
    if (files.empty()) {
        return {};
    }
    Check check(root, files);
    if (!options.no_index) {
        TRY(check.look_up(index));
    }
    check.survey_all();
    check.hash_doubtful(options.stop);
    return check.conclude(index);
}

Result<void> record_files_indexed(FileIndex& index, const fs::path& root, std::span<const net::FileSpec> files)
{
    if (files.empty()) {
        return {};
    }
    // From now on the index vouches for these files without reading them, so they must be on the disk first.
    TRY(os::sync_file_system(root));
    std::vector<FileRow> rows;
    for (const auto& file : files) {
        if (auto row = row_of_fresh_file(root, file)) {
            rows.push_back(std::move(*row));
        }
    }
    return index.upsert(rows);
}

Result<EnsureCounts> ensure_files(const net::HttpClient& http, FileIndex& index, const EnsureRequest& request)
{
    const CheckOptions options{.no_index = request.no_index, .stop = http.quit_token()};
    auto [counts, missing] = TRY(find_missing(index, request.root, request.files, options));
    if (missing.empty()) {
        return counts;
    }
    if (request.verify_only) {
        return ErrorInfo(ErrorCode::hash_mismatch, "some files are missing or wrong")
            .with_detail("missing_or_bad", missing.size())
            .with_detail("first", missing.front().path.str())
            .with_detail("ok", counts.trusted + counts.hashed);
    }

    // After a failure some of these files are still the wrong ones, so none gets a row: the next check hashes them.
    const auto fetched = TRY(net::download_files(http, missing, request.root, request.progress));
    TRY(record_files_indexed(index, request.root, missing));
    counts.fetched = fetched.files;
    counts.fetched_bytes = fetched.bytes;
    return counts;
}

} // namespace q7::store
