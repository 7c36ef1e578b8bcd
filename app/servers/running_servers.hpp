#pragma once

#include "q7-base/error.hpp"
#include "q7-base/guarded.hpp"
#include "q7-base/record.hpp"
#include "q7-os/process.hpp"

#include <deque>
#include <map>
#include <memory>
#include <stop_token>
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

/// Where a server stands for this launcher. A start is under way until its Java runs; then the server runs until its
/// process is found ended.
enum class ServerState { stopped, starting, running };

/// The local servers that this launcher started: `app.part<RunningServers>()`. Each leads a process group of its own,
/// and is stopped by its console's stop word, or else killed with its whole group.
class RunningServers {
    struct Entry;

public:
    struct Start {
        os::Command command;
        fs::path console_log;
        bool proxy = false;
    };

    /// A start on its way, from before its Java is installed. A stop or the launcher's end calls it off: its token is
    /// stopped, and `start` refuses it. Let go unstarted, it frees the id.
    class Reservation {
    public:
        Reservation(Reservation&& other) noexcept;
        Reservation& operator=(Reservation&&) = delete;
        ~Reservation();

        std::stop_token called_off() const;

    private:
        friend class RunningServers;
        Reservation(RunningServers& owner, std::string id, std::shared_ptr<Entry> entry);

        RunningServers* owner_;
        std::string id_;
        std::shared_ptr<Entry> entry_;
    };

    RunningServers();
    ~RunningServers();

    /// Refused while the server runs or starts.
    Result<Reservation> reserve(const std::string& id);
    /// Starts Java for a reservation that was not called off; fails with `ErrorInfo::stopped` for one that was.
    Result<std::uint32_t> start(Reservation reservation, Start start);

    /// Running also while it stops. A process found ended leaves the table, and its lines are kept.
    ServerState state(const std::string& id);
    /// The same, and running too while a Java process that the table does not know works in the server's folder
    /// `dir`, as a server does that an earlier run of the launcher left running.
    ServerState state(const std::string& id, const fs::path& dir);
    bool is_running(const std::string& id) { return state(id) == ServerState::running; }
    /// Whether any server runs, starts or stops.
    bool any_running();

    /// One line, without line breaks and cut to 1000 characters.
    Result<void> send_line(const std::string& id, std::string_view line);

    /// Calls off a start, or sends the stop word and kills the server's group when it has not ended within `wait`.
    void stop(const std::string& id, Clock::duration wait);
    /// The same, and for a server that the table does not know, stops the Java that works in its folder `dir`: with no
    /// console to take the stop word, it is sent SIGTERM, on which the server saves and stops all the same.
    void stop(const std::string& id, const fs::path& dir, Clock::duration wait);
    void stop_all(Clock::duration wait);

    /// The lines of the current or the last run; `log` when this launcher has not run the server.
    ServerStatus status(const std::string& id, const fs::path& log);

private:
    std::shared_ptr<Entry> find(const std::string& id);
    /// Takes an entry out of the table, keeping the lines of a run.
    void retire(const std::string& id, const std::shared_ptr<Entry>& entry);

    Guarded<std::map<std::string, std::shared_ptr<Entry>, std::less<>>> running_;
    Guarded<std::map<std::string, std::shared_ptr<ConsoleLines>, std::less<>>> stopped_;
};

/// The id as the folder names it, so that one server has one key however it is written.
Result<std::string> normal_server_id(std::string_view id);

} // namespace q7::app
