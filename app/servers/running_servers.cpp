/*
 * Runs the servers started from here and keeps them in a table by normalized id. `reserve` enters
 * a server before it has a process, `start` gives it a child and two reader threads that copy its
 * output to the log and to memory, and `stop`, or a state check that finds the process ended,
 * takes it out again. Its last lines stay behind for `status`. Servers outside the table are found
 * by their folder and stopped by signals. Where locks nest, an entry's `stop_mutex` is taken
 * before the table, and the table before `stopped_`.
 */
#include "app/servers/running_servers.hpp"

#include "q7-base/text.hpp"
#include "q7-base/threads.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-os/file.hpp"
#include "q7-os/files.hpp"
#include "q7-os/process_table.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <thread>

namespace q7::app {

namespace {

constexpr std::size_t line_chars = 1000;
constexpr std::size_t log_tail_lines = 200;
// Both bounds apply: 1 MiB for 200 lines leaves about 5242 bytes a line, and with longer lines
// fewer come back.
constexpr std::size_t log_tail_bytes = 1 * MiB;
/// A console that takes no input cannot hold up a stop for longer.
constexpr auto stop_word_wait = 2s;
constexpr auto pause_after_stop = 300ms;
/// For the last lines after the process ended; a process that it left behind may keep the pipes open.
constexpr auto drain_wait = 1s;

/// How often a stop looks again whether a server that it could not watch has ended.
constexpr auto unwatched_end_poll = 250ms;

/// The Java processes that work in a server's folder: the server, and none of what the player has open there.
std::vector<os::ProcessInfo> servers_in(const fs::path& dir)
{
    return os::java_processes_using(dir);
}

/// The servers in `dir` get SIGTERM, and those still there after `wait` are killed.
void stop_unwatched(const fs::path& dir, Clock::duration wait)
{
    auto left = servers_in(dir);
    for (const auto& server : left) {
        (void)os::signal_process(server.pid, os::Signal::terminate);
    }
    // The deadline is set once, while the processes are listed again after every pause. The loop
    // ends early when none is left, and the kill below goes to those seen at the last look.
    for (const auto deadline = Clock::now() + wait; !left.empty() && Clock::now() < deadline; left = servers_in(dir)) {
        sleep_for({}, unwatched_end_poll);
    }
    for (const auto& server : left) {
        (void)os::signal_process(server.pid, os::Signal::kill);
    }
}

std::vector<std::string> last_lines(std::string_view text, std::size_t count)
{
    auto lines = text::split(text, "\n");
    // A text that ends in a line break splits into one empty piece too many: `a\nb\n` gives `a`,
    // `b` and an empty one, and without this a count of 1 would return the empty piece instead of
    // `b`.
    if (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    const auto first = lines.size() > count ? lines.size() - count : 0;
    std::vector<std::string> kept;
    for (auto line : std::span(lines).subspan(first)) {
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        kept.push_back(text::to_valid_utf8(line));
    }
    return kept;
}

} // namespace

void ConsoleLines::push(std::string line)
{
    const auto lines = lines_.lock();
    // At the limit the oldest line makes room, so a server that prints without end takes a bounded
    // number of lines.
    if (lines->size() == limit) {
        lines->pop_front();
    }
    lines->push_back(std::move(line));
}

std::vector<std::string> ConsoleLines::copy() const
{
    const auto lines = lines_.lock();
    return {lines->begin(), lines->end()};
}

struct RunningServers::Entry {
    // Shared, because the lines outlive the entry: the table of stopped servers keeps them after
    // it is gone.
    std::shared_ptr<ConsoleLines> lines = std::make_shared<ConsoleLines>();
    /// None while the server starts.
    std::optional<os::Child> child;
    /// Set once `child` is, which no one touches before.
    std::atomic<bool> launched = false;
    std::uint32_t pid = 0;
    bool proxy = false;
    // Set while `stop` waits for the process. Until it is cleared, `state` answers `running`
    // without touching `child`.
    std::atomic<bool> stopping = false;
    /// Requested when a start is called off.
    std::stop_source call_off;
    /// Held by a start from its check of `call_off` to its process, and by a stop.
    std::mutex stop_mutex;
    // Empty until the process is there. The lock also keeps lines sent from two threads from
    // mixing.
    Guarded<std::optional<os::Stream>> input;
    std::shared_ptr<Guarded<os::File>> log;
    std::mutex drained_mutex;
    std::condition_variable drained;
    // Counts standard output and standard error, under `drained_mutex`. Each reader takes one off
    // as it ends, and `stop` waits for zero.
    int open_outputs = 2;
    /// Last, so that they end before the process is let go.
    std::vector<std::jthread> readers;

    bool started() const { return launched; }
};

RunningServers::RunningServers() = default;
RunningServers::~RunningServers() = default;

Result<std::string> normal_server_id(std::string_view id)
{
    return TRY(normalize_rel_path(id)).str();
}

std::shared_ptr<RunningServers::Entry> RunningServers::find(const std::string& id)
{
    // Returns shared ownership, so a caller can go on using the entry after another thread has
    // taken it out of the table.
    const auto running = running_.lock();
    const auto found = running->find(id);
    return found == running->end() ? nullptr : found->second;
}

RunningServers::Reservation::Reservation(RunningServers& owner, std::string id, std::shared_ptr<Entry> entry)
    : owner_(&owner), id_(std::move(id)), entry_(std::move(entry))
{
}

// The moved-from reservation is left with no entry, so its destructor does not give up the id that
// now belongs to the new one.
RunningServers::Reservation::Reservation(Reservation&& other) noexcept
    : owner_(other.owner_), id_(std::move(other.id_)), entry_(std::move(other.entry_))
{
}

RunningServers::Reservation::~Reservation()
{
    // A start that failed or was given up frees its id here. Once the process runs, the entry
    // stays in the table beyond the reservation.
    if (entry_ && !entry_->started()) {
        owner_->retire(id_, entry_);
    }
}

std::stop_token RunningServers::Reservation::called_off() const
{
    return entry_->call_off.get_token();
}

Result<RunningServers::Reservation> RunningServers::reserve(const std::string& id)
{
    // Asking for the state also takes out an entry whose process has ended, which frees the id for
    // a new start. Two callers may both pass this check; the insertion below lets one of them
    // through.
    if (state(id) != ServerState::stopped) {
        return ErrorInfo(ErrorCode::other, "server is already running").with_detail("id", id);
    }
    auto entry = std::make_shared<Entry>();
    const auto running = running_.lock();
    if (!running->try_emplace(id, entry).second) {
        return ErrorInfo(ErrorCode::other, "server is already running").with_detail("id", id);
    }
    return Reservation(*this, id, std::move(entry));
}

Result<std::uint32_t> RunningServers::start(Reservation reservation, Start start)
{
    const auto& entry = reservation.entry_;
    // Held until the process is recorded. A `stop` at the same moment either calls the start off
    // before this line or waits and then finds a process to stop.
    const std::scoped_lock starting(entry->stop_mutex);
    if (entry->call_off.stop_requested()) {
        return ErrorInfo::stopped();
    }
    // Opened before the process is spawned, so a log that cannot be created leaves no server
    // running without one.
    auto log = TRY(os::File::create(start.console_log));
    auto child =
        os::Child::spawn(os::with_java_locale(start.command), {.input = os::Input::pipe, .output = os::Output::pipes});
    if (!child) {
        return ErrorInfo(ErrorCode::process, "cannot start Java: " + child.error().message)
            .with_detail("java", start.command.program);
    }
    entry->pid = static_cast<std::uint32_t>(child->pid());
    entry->proxy = start.proxy;
    entry->log = std::make_shared<Guarded<os::File>>(std::move(log));
    *entry->input.lock() = child->take_stdin();
    std::array<os::Stream, 2> outputs{child->take_stdout(), child->take_stderr()};
    for (auto& stream : outputs) {
        entry->readers.emplace_back(
            [entry = entry.get(), lines = entry->lines, log = entry->log](const std::stop_token& stop,
                                                                          os::Stream stream) {
                while (true) {
                    auto line = stream.read_line({.stop = stop});
                    // The end of the output, a failed read and a request to stop are treated
                    // alike: the reader signs off and wakes a waiting `stop`.
                    if (!line || !*line) {
                        const std::scoped_lock lock(entry->drained_mutex);
                        --entry->open_outputs;
                        entry->drained.notify_all();
                        return;
                    }
                    auto text = text::to_valid_utf8(text::trim_end(**line, "\r\n"));
                    (void)log->lock()->write(text + '\n');
                    lines->push(std::move(text));
                }
            },
            std::move(stream));
    }
    entry->child = std::move(*child);
    // Set last: other threads read `child` and `pid` after they have seen this flag, so both must
    // be complete by then.
    entry->launched = true;
    return entry->pid;
}

void RunningServers::retire(const std::string& id, const std::shared_ptr<Entry>& entry)
{
    // Declared before the lock and therefore destroyed after it is released. Destroying an entry
    // joins its readers, which must not hold up the table.
    std::shared_ptr<Entry> gone;
    const auto running = running_.lock();
    const auto found = running->find(id);
    // The id may have been reserved again in the meantime, and the newer entry must stay.
    if (found == running->end() || found->second != entry) {
        return;
    }
    gone = std::move(found->second);
    running->erase(found);
    // A start that never got a process has no lines, so those of the run before remain.
    if (gone->started()) {
        (*stopped_.lock())[id] = gone->lines;
    }
}

ServerState RunningServers::state(const std::string& id)
{
    const auto entry = find(id);
    if (!entry) {
        return ServerState::stopped;
    }
    if (!entry->started()) {
        return ServerState::starting;
    }
    if (entry->stopping || !entry->child->try_wait()) {
        return ServerState::running;
    }
    retire(id, entry);
    return ServerState::stopped;
}

ServerState RunningServers::state(const std::string& id, const fs::path& dir)
{
    // The folder is searched just when the table says `stopped`, which spares a look through the
    // processes for known servers.
    const auto known = state(id);
    return known == ServerState::stopped && !servers_in(dir).empty() ? ServerState::running : known;
}

bool RunningServers::any_running()
{
    // The ids are copied first because `state` locks the table itself and may erase from it.
    std::vector<std::string> ids;
    for (const auto& [id, entry] : *running_.lock()) {
        ids.push_back(id);
    }
    return std::ranges::any_of(ids, [this](const std::string& id) { return state(id) != ServerState::stopped; });
}

Result<void> RunningServers::send_line(const std::string& id, std::string_view line)
{
    const auto entry = find(id);
    if (!entry || !entry->started()) {
        return ErrorInfo(ErrorCode::other, "server is not running").with_detail("id", id);
    }
    // Line breaks are taken out so that one call stays one console command: `say a\nstop` arrives
    // as `say astop`. The cut to 1000 characters comes afterwards, and the closing line break is
    // added on top.
    std::string text;
    for (const char c : line) {
        if (c != '\r' && c != '\n') {
            text += c;
        }
    }
    text = std::string(text::first_chars(text, line_chars)) + '\n';
    const auto input = entry->input.lock();
    if (!input->has_value()) {
        return ErrorInfo(ErrorCode::other, "server console is closed");
    }
    const auto wait = entry->stopping ? os::Wait::at_most(stop_word_wait) : os::Wait::at_most(10s);
    if (auto written = (*input)->write(text, wait); !written) {
        return ErrorInfo(ErrorCode::process, written.error().message);
    }
    return {};
}

void RunningServers::stop(const std::string& id, Clock::duration wait)
{
    const auto entry = find(id);
    if (!entry) {
        return;
    }
    {
        const std::scoped_lock lock(entry->stop_mutex);
        // No process yet: the start is called off and its id freed at once. When that start
        // reaches its own check, it sees the request and returns as stopped.
        if (!entry->started()) {
            entry->call_off.request_stop();
            retire(id, entry);
            return;
        }
        // Must come before `send_line`, which picks the shorter wait by it, so a console that
        // reads nothing delays the stop by 2 seconds and not by 10.
        entry->stopping = true;
        (void)send_line(id, entry->proxy ? "end" : "stop");
        // A server that outlasts `wait` is killed with its process group, so that helpers it
        // started in that group go too.
        if (!entry->child->wait(os::Wait::at_most(wait))) {
            entry->child->kill_and_wait(os::Reach::group);
        }
        std::unique_lock drained(entry->drained_mutex);
        entry->drained.wait_for(drained, drain_wait, [&] { return entry->open_outputs == 0; });
        entry->stopping = false;
    }
    retire(id, entry);
    std::this_thread::sleep_for(pause_after_stop);
}

void RunningServers::stop(const std::string& id, const fs::path& dir, Clock::duration wait)
{
    // A server in the table is asked to stop through its console. For any other there is no pipe,
    // so signals to the processes in its folder have to do.
    if (find(id)) {
        stop(id, wait);
        return;
    }
    stop_unwatched(dir, wait);
}

void RunningServers::stop_all(Clock::duration wait)
{
    // Collected beforehand, since `stop` takes the table's lock and removes the entry it ends.
    std::vector<std::string> ids;
    for (const auto& [id, entry] : *running_.lock()) {
        ids.push_back(id);
    }
    for (const auto& id : ids) {
        stop(id, wait);
    }
}

ServerStatus RunningServers::status(const std::string& id, const fs::path& log)
{
    const bool running = is_running(id);
    {
        const auto table = running_.lock();
        // A start on its way has no lines of its own yet: the last run's still stand.
        if (const auto found = table->find(id); found != table->end() && found->second->started()) {
            const auto& entry = *found->second;
            return {running, entry.pid, entry.lines->copy()};
        }
        // Lines come from the nearest source: the present run, then the last run that ended here,
        // and then the end of the log file, which gives an empty list if it cannot be read.
        if (const auto stopped = stopped_.lock(); stopped->contains(id)) {
            return {false, std::nullopt, stopped->at(id)->copy()};
        }
    }
    const auto tail = os::read_file_tail(log, log_tail_bytes);
    return {false, std::nullopt, tail ? last_lines(*tail, log_tail_lines) : std::vector<std::string>()};
}

} // namespace q7::app
