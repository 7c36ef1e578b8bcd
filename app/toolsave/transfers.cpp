/*
 * Keeps the table of files that windows send in parts. A transfer moves from begin, which gives
 * its token, through append in strict order to finish, and take then moves it out of the table to
 * the caller. The private helpers work on state that the calling method has already locked. An
 * entry that leaves the table in any way other than take is destroyed there and then, and its part
 * file with it.
 */
#include "app/toolsave/transfers.hpp"

#include "app/toolsave/save_kinds.hpp"
#include "q7-base/encoding.hpp"
#include "q7-base/text.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/files.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <atomic>

namespace q7::app {
namespace {

constexpr std::string_view part_suffix = ".q7part";
constexpr std::size_t max_id_bytes = 64;

// Low byte first: 0x0102 in 4 bytes gives 02 01 00 00. More than 8 bytes would shift past the
// width of the value, which is undefined.
void append_little_endian(std::string& out, std::uint64_t value, std::size_t bytes)
{
    for (std::size_t index = 0; index < bytes; ++index) {
        out += static_cast<char>((value >> (8 * index)) & 0xFF);
    }
}

// One answer for a token that is unknown, expired or owned by another window, so a caller cannot
// tell these apart.
ErrorInfo unknown_transfer()
{
    return save_error("rejected", "unknown or expired transfer");
}

} // namespace

SaveTransfer::SaveTransfer(os::File file, fs::path path) : file_(std::move(file)), path_(std::move(path)) {}

SaveTransfer::~SaveTransfer()
{
    // Closed before the removal, because some platforms refuse to delete an open file.
    file_.reset();
    (void)os::remove_file_if_exists(path_);
}

// Hashes the process id, a counter, the clock and a stack address. The counter makes the input
// differ for each call within a process, even when two calls see the same clock reading.
std::string make_transfer_token()
{
    static std::atomic<std::uint64_t> counter = 0;
    std::string input;
    append_little_endian(input, static_cast<std::uint32_t>(os::own_pid()), 4);
    append_little_endian(input, counter++, 8);
    const auto nanos = std::max<std::int64_t>(0, now().time_since_epoch().count());
    append_little_endian(input, static_cast<std::uint64_t>(nanos), 8);
    append_little_endian(input, 0, 8);
    const int local = 0;
    input += fmt::format("{}", static_cast<const void*>(&local));
    return digest_hex(Algorithm::sha256, input);
}

TransferStore::TransferStore(fs::path folder, TransferLimits limits, Now now)
    : folder_(std::move(folder)), limits_(limits), now_(std::move(now))
{
}

void TransferStore::expire(State& state) const
{
    const auto now = now_();
    // An entry idle for exactly the limit stays; only a longer pause drops it.
    std::erase_if(state.open, [&](const auto& entry) { return now - entry.second->last_touch > limits_.idle; });
}

// May run only while nothing is open, as begin ensures: it spares the files of taken transfers but
// does not look at open ones, whose part files it would delete.
void TransferStore::sweep_leftovers(State& state) const
{
    std::erase_if(state.taken, [](const auto& taken) { return taken.expired(); });
    const auto entries = os::list_dir_if_exists(folder_);
    if (!entries) {
        return;
    }
    for (const auto& entry : *entries) {
        const bool held = std::ranges::any_of(state.taken, [&](const auto& taken) {
            const auto transfer = taken.lock();
            return transfer && transfer->path() == entry.path;
        });
        if (entry.name.ends_with(part_suffix) && !held) {
            (void)os::remove_file_if_exists(entry.path);
        }
    }
}

Result<std::string> TransferStore::begin(std::string_view window, std::string_view origin, std::string_view id,
                                         std::string_view kind, std::string_view name, std::uint64_t size)
{
    const auto state = state_.lock();
    expire(*state);
    if (state->open.empty()) {
        sweep_leftovers(*state);
    }
    // Comes before the count, so that a window which starts the same id again does not need a
    // second place.
    std::erase_if(state->open,
                  [&](const auto& entry) { return entry.second->window == window && entry.second->id == id; });
    const auto owned =
        std::ranges::count_if(state->open, [&](const auto& entry) { return entry.second->window == window; });
    if (static_cast<std::size_t>(owned) >= limits_.per_window) {
        return save_error("rejected", "too many transfers at once");
    }
    // Adds up announced sizes, not received bytes. With 600 MiB open, 500 MiB more makes 1100 MiB,
    // which the default limit of 1024 MiB refuses.
    std::uint64_t announced = size;
    for (const auto& [token, transfer] : state->open) {
        announced += transfer->size;
    }
    // The second test catches a sum that wrapped: 2^64 - 1 announced with 10 bytes open gives 9,
    // which is under the limit but also below size.
    if (announced > limits_.in_flight || announced < size) {
        return save_error("too_large", "too much data in transfer at once");
    }
    auto token = make_transfer_token();
    const auto cap = TRY(chunked_cap_for_kind(kind));
    if (id.empty() || id.size() > max_id_bytes) {
        return save_error("rejected", "bad id");
    }
    auto cleaned = TRY(clean_save_name(name, kind));
    if (size == 0) {
        return save_error("rejected", "empty file");
    }
    if (size > cap) {
        return save_error("too_large", "file is too large");
    }
    TRY(os::create_dirs(folder_));
    const auto path = folder_ / (token + std::string(part_suffix));
    auto transfer = std::make_shared<SaveTransfer>(TRY(os::File::create(path)), path);
    transfer->window = window;
    transfer->origin = origin;
    transfer->id = id;
    transfer->kind = kind;
    transfer->name = std::move(cleaned);
    transfer->size = size;
    // Without this the time would be the clock's epoch, and the next expire would drop the new
    // transfer.
    transfer->last_touch = now_();
    state->open.emplace(token, std::move(transfer));
    return token;
}

// The pointer is good only while the caller holds the lock and the entry stays in the map.
Result<SaveTransfer*> TransferStore::find(State& state, std::string_view window, std::string_view token) const
{
    expire(state);
    const auto found = state.open.find(token);
    if (found == state.open.end() || found->second->window != window) {
        return unknown_transfer();
    }
    return found->second.get();
}

Result<std::uint64_t> TransferStore::append(std::string_view window, std::string_view token, std::uint64_t index,
                                            std::string_view bytes)
{
    const auto state = state_.lock();
    auto* transfer = TRY(find(*state, window, token));
    // A lambda, so that each failure in it, a failed write included, reaches the one place below
    // that erases the transfer. A token that find refuses has returned before this, so a window
    // cannot end another's transfer.
    auto appended = [&]() -> Result<void> {
        if (transfer->finished || !transfer->file_) {
            return save_error("rejected", "transfer already finished");
        }
        if (index != transfer->next_index) {
            return save_error("rejected", "part out of order")
                .with_detail("expected", std::to_string(transfer->next_index))
                .with_detail("got", std::to_string(index));
        }
        if (bytes.empty() || bytes.size() > limits_.max_part) {
            return save_error("rejected", "bad part size");
        }
        // received never exceeds size, so the subtraction cannot wrap. With 10 bytes announced and
        // 8 received, a part of 3 is refused.
        if (bytes.size() > transfer->size - transfer->received) {
            return save_error("too_large", "more data than announced");
        }
        TRY(transfer->file_->write(bytes));
        transfer->hasher_.update(bytes);
        transfer->received += bytes.size();
        ++transfer->next_index;
        transfer->last_touch = now_();
        return {};
    }();
    if (!appended) {
        state->open.erase(state->open.find(token));
        return appended.error();
    }
    return transfer->received;
}

Result<std::uint64_t> TransferStore::finish(std::string_view window, std::string_view token, std::string_view sha256)
{
    const auto state = state_.lock();
    auto* transfer = TRY(find(*state, window, token));
    auto finished = [&]() -> Result<void> {
        if (transfer->finished) {
            return {};
        }
        if (transfer->received != transfer->size) {
            return save_error("rejected", "transfer incomplete")
                .with_detail("expected", std::to_string(transfer->size))
                .with_detail("got", std::to_string(transfer->received));
        }
        const auto wanted = text::to_lower(text::trim(sha256));
        if (!is_hex(wanted, 64)) {
            return save_error("rejected", "bad sha256");
        }
        if (!transfer->file_) {
            return save_error("rejected", "transfer already finished");
        }
        // Flushing and closing come before the verdict, so that a write error which shows up late
        // still fails the transfer.
        TRY(transfer->file_->sync());
        TRY(transfer->file_->close());
        transfer->file_.reset();
        // Runs at most once per transfer: a match sets finished, and a mismatch erases the entry.
        const auto actual = transfer->hasher_.finish_hex();
        if (actual != wanted) {
            return save_error("rejected", "file damaged in transfer (sha256 mismatch)")
                .with_detail("expected", wanted)
                .with_detail("actual", actual);
        }
        transfer->finished = true;
        transfer->last_touch = now_();
        return {};
    }();
    if (!finished) {
        state->open.erase(state->open.find(token));
        return finished.error();
    }
    return transfer->size;
}

Result<std::shared_ptr<SaveTransfer>> TransferStore::take(std::string_view window, std::string_view token)
{
    const auto state = state_.lock();
    const auto found = state->open.find(token);
    if (found == state->open.end() || found->second->window != window) {
        return unknown_transfer();
    }
    // Unlike a refusal in append or finish, this one leaves the transfer open, so it can still be
    // completed.
    if (!found->second->finished) {
        return save_error("rejected", "transfer not finished");
    }
    auto transfer = std::move(found->second);
    state->open.erase(found);
    // Stored as a weak pointer: the sweep can see that the file is in use, yet the caller alone
    // decides how long it lives.
    state->taken.push_back(transfer);
    return transfer;
}

void TransferStore::abort(std::string_view window, std::string_view token)
{
    const auto state = state_.lock();
    const auto found = state->open.find(token);
    if (found != state->open.end() && found->second->window == window) {
        state->open.erase(found);
    }
}

void TransferStore::drop_window(std::string_view window)
{
    const auto state = state_.lock();
    std::erase_if(state->open, [&](const auto& entry) { return entry.second->window == window; });
}

// Does not expire first, so idle transfers count until the next begin, append or finish.
std::size_t TransferStore::open_count() const
{
    return state_.lock()->open.size();
}

} // namespace q7::app
