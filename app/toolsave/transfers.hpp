#pragma once

// Files that a tool page sends in parts. A transfer is bound to the window that began it, is written straight to a
// part file and hashed as it comes, and is proven by its SHA-256 at the end. Then the one-shot save takes it over.
// Nothing survives a restart; the part files that a crash leaves are swept by a later begin.

#include "q7-base/digest.hpp"
#include "q7-base/guarded.hpp"
#include "q7-os/file.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace q7::app {

/// One file in transit. When the last owner lets go, its part file is deleted, unless it was moved away.
class SaveTransfer {
public:
    SaveTransfer(os::File file, fs::path path);
    SaveTransfer(const SaveTransfer&) = delete;
    SaveTransfer& operator=(const SaveTransfer&) = delete;
    ~SaveTransfer();

    std::string window;
    std::string origin;
    std::string id;
    std::string kind;
    std::string name; ///< Cleaned already.
    std::uint64_t size = 0;
    std::uint64_t received = 0;
    std::uint64_t next_index = 0;
    bool finished = false;
    Clock::time_point last_touch;

    /// The part file. Once the transfer is finished it is closed, and whoever took it may move it.
    const fs::path& path() const { return path_; }

private:
    friend class TransferStore;

    std::optional<os::File> file_;
    Hasher hasher_{Algorithm::sha256};
    fs::path path_;
};

struct TransferLimits {
    std::size_t per_window = 2;
    std::uint64_t in_flight = 1024ULL * 1024 * 1024;
    std::uint64_t max_part = 4ULL * 1024 * 1024;
    Duration idle = std::chrono::seconds(600);
};

/// All open transfers of the launcher. Each operation holds one lock from start to end, file work included, so that
/// no operation sees half of another; a part is at most 4 MiB, which bounds the wait.
class TransferStore {
public:
    using Now = std::function<Clock::time_point()>;

    explicit TransferStore(fs::path folder, TransferLimits limits = {}, Now now = Clock::now);

    /// A transfer of the same window and id is replaced first, even when this one is then refused.
    Result<std::string> begin(std::string_view window, std::string_view origin, std::string_view id,
                              std::string_view kind, std::string_view name, std::uint64_t size);
    /// Gives the bytes received so far. Any refusal ends the transfer.
    Result<std::uint64_t> append(std::string_view window, std::string_view token, std::uint64_t index,
                                 std::string_view bytes);
    /// Checks the digest, and gives the size. Again harmless; any refusal ends the transfer.
    Result<std::uint64_t> finish(std::string_view window, std::string_view token, std::string_view sha256);
    /// Hands a finished transfer over; its part file is spared by later sweeps for as long as it is held.
    Result<std::shared_ptr<SaveTransfer>> take(std::string_view window, std::string_view token);
    /// Does nothing unless the window owns the token.
    void abort(std::string_view window, std::string_view token);
    /// When a tool window is gone.
    void drop_window(std::string_view window);

    std::size_t open_count() const;

private:
    struct State {
        std::map<std::string, std::shared_ptr<SaveTransfer>, std::less<>> open;
        std::vector<std::weak_ptr<SaveTransfer>> taken;
    };

    void expire(State& state) const;
    void sweep_leftovers(State& state) const;
    Result<SaveTransfer*> find(State& state, std::string_view window, std::string_view token) const;

    fs::path folder_;
    TransferLimits limits_;
    Now now_;
    Guarded<State> state_;
};

/// 64 lower-case hexadecimal digits that no other transfer of any launcher gets.
std::string make_transfer_token();

} // namespace q7::app
