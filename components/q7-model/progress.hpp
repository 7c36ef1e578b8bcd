#pragma once

#include "q7-base/record.hpp"

#include <functional>
#include <memory>

namespace q7 {

using JobId = std::uint64_t;

enum class LaunchStage { meta, java, libraries, assets, loader, content, launch };
Q7_ENUM(LaunchStage, meta, java, libraries, assets, loader, content, launch);

enum class LogStream { out, err };
Q7_ENUM(LogStream, (out, "stdout"), (err, "stderr"));

/// `done` of the stage's `total` items are finished.
struct StageProgress {
    JobId id = 0;
    LaunchStage stage = LaunchStage::meta;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
};
Q7_RECORD(StageProgress, id, stage, done, total);

struct BytesProgress {
    JobId id = 0;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    /// Bytes per second; 0 when not measured.
    std::uint64_t bps = 0;
};
Q7_RECORD(BytesProgress, id, done, total, bps);

/// The file that the job is working on.
struct FileProgress {
    JobId id = 0;
    std::string path;
};
Q7_RECORD(FileProgress, id, path);

struct DoneProgress {
    JobId id = 0;
};
Q7_RECORD(DoneProgress, id);

struct FailedProgress {
    JobId id = 0;
    ErrorInfo error;
};
Q7_RECORD(FailedProgress, id, error);

/// One line of the game's output, without its line end.
struct LogProgress {
    JobId id = 0;
    LogStream stream = LogStream::out;
    std::string line;
};
Q7_RECORD(LogProgress, id, stream, line);

using Progress = std::variant<StageProgress, BytesProgress, FileProgress, DoneProgress, FailedProgress, LogProgress>;
Q7_VARIANT(Progress, "kind", "stage", "bytes", "file", "done", "failed", "log");

/// How a job's work tells of its progress. Cheap to copy; the default one drops every report.
class ProgressReporter {
public:
    /// Called from any thread, and from several at once. It must not block.
    using Sink = std::function<void(Progress)>;

    ProgressReporter() = default;
    ProgressReporter(JobId id, Sink sink);

    JobId id() const { return id_; }
    /// Whether anybody listens.
    explicit operator bool() const { return sink_ != nullptr; }

    void stage(LaunchStage stage, std::uint64_t done = 0, std::uint64_t total = 0) const;
    void bytes(std::uint64_t done, std::uint64_t total, std::uint64_t bps = 0) const;
    void file(std::string_view path) const;
    void log(LogStream stream, std::string line) const;
    /// A line of the launcher's own among the game's: "[Korvane Launcher] <text>".
    void notice(std::string_view text, LogStream stream = LogStream::err) const;
    void send(Progress progress) const;

private:
    JobId id_ = 0;
    std::shared_ptr<const Sink> sink_;
};

} // namespace q7
