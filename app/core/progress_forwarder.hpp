#pragma once

#include "app/core/event.hpp"
#include "app/core/log4j.hpp"
#include "q7-base/guarded.hpp"
#include "q7-base/threads.hpp"
#include "q7-model/progress.hpp"

namespace q7::app {

class Desktop;

struct LogBatch {
    JobId id = 0;
    std::vector<LogLine> lines;
};
Q7_RECORD(LogBatch, id, lines);

inline constexpr Event<Progress> progress_event{"q7-progress"};
inline constexpr Event<LogBatch> log_event{"q7-log"};

/// Turns the jobs' reports into events, at a pace that the page can take however fast they come: a stage goes out at
/// once, of bytes and files only each job's latest, and game output in batches. With no report it sleeps.
class ProgressForwarder {
public:
    explicit ProgressForwarder(Desktop& desktop);

    ProgressReporter reporter(JobId id);
    /// For a job that has ended: its latest bytes and file reports go out at once, and its game output at the next
    /// batch.
    void forget(JobId id);

    /// Sends what is waiting; the forwarder's own threads do so at their intervals.
    void flush_progress();
    void flush_logs();

private:
    struct Latest {
        std::map<JobId, Progress> bytes;
        std::map<JobId, Progress> files;
    };
    struct Logs {
        std::map<JobId, Log4jParser> parsers;
        std::map<JobId, std::vector<LogLine>> waiting;
    };

    void receive(JobId id, Progress progress);

    Desktop& desktop_;
    Guarded<Latest> latest_;
    Guarded<Logs> logs_;
    Wakeup progress_waiting_;
    Wakeup logs_waiting_;
    std::jthread progress_thread_;
    std::jthread log_thread_;
};

} // namespace q7::app
