#pragma once

#include "q7-base/error.hpp"
#include "q7-base/guarded.hpp"
#include "q7-base/record.hpp"
#include "q7-os/process.hpp"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace q7::app {

struct ServerStatus {
    bool running = false;
    std::optional<std::uint32_t> pid;
    /// Oldest first.
    std::vector<std::string> lines;
};
Q7_RECORD(ServerStatus, running, pid, lines);

/// The newest lines of one run of a server.
class ConsoleLines {
public:
    static constexpr std::size_t limit = 500;

    void push(std::string line);
    std::vector<std::string> copy() const;

private:
    Guarded<std::deque<std::string>> lines_;
};

/// The local servers that this launcher started: `app.part<RunningServers>()`. Each leads a process group of its own,
/// and is stopped by its console's stop word, or else killed with its whole group.
class RunningServers {
public:
    struct Start {
        os::Command command;
        fs::path console_log;
        bool proxy = false;
    };

    RunningServers();
    ~RunningServers();

    /// Keeps the id for a start that is on its way; refused while it runs or starts.
    Result<void> reserve(const std::string& id);
    /// Gives up a reservation that did not lead to a start.
    void release(const std::string& id);
    /// Starts a reserved server. A failure releases the id.
    Result<std::uint32_t> start(const std::string& id, Start start);

    /// Also while it starts or stops. A process found ended leaves the table, and its lines are kept.
    bool is_running(const std::string& id);
    /// Whether any server runs, starts or stops.
    bool any_running();

    /// One line, without line breaks and cut to 1000 characters.
    Result<void> send_line(const std::string& id, std::string_view line);

    /// Sends the stop word, and kills the server's group when it has not ended within `wait`.
    void stop(const std::string& id, Clock::duration wait);
    void stop_all(Clock::duration wait);

    /// The lines of the current or the last run; `log` when this launcher has not run the server.
    ServerStatus status(const std::string& id, const fs::path& log);

private:
    struct Entry;

    std::shared_ptr<Entry> find(const std::string& id);
    void retire(const std::string& id, const std::shared_ptr<Entry>& entry);

    Guarded<std::map<std::string, std::shared_ptr<Entry>, std::less<>>> running_;
    Guarded<std::map<std::string, std::shared_ptr<ConsoleLines>, std::less<>>> stopped_;
};

/// The id as the folder names it, so that one server has one key however it is written.
Result<std::string> normal_server_id(std::string_view id);

} // namespace q7::app
