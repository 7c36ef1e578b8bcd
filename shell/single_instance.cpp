#include "shell/single_instance.hpp"

#include "app/startup/identity.hpp"
#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-base/time.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/failure.hpp"
#include "q7-os/files.hpp"
#include "q7-os/stream.hpp"

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <thread>
#include <utility>

namespace q7::shell {
namespace {

constexpr auto retry_interval = 25ms;
/// A start writes its message at once; one that does not must not hold up the next.
constexpr auto read_time_limit = 2s;
constexpr std::string_view separator("\0", 1);
/// The answers to a start: its command line was taken, or this launcher is ending and the start is to wait for the
/// lock. A launcher of an earlier version reads either as the first.
constexpr std::string_view taken = "1";
constexpr std::string_view ending_answer = "0";

fs::path lock_file(const fs::path& folder)
{
    return folder / fmt::format("{}.lock", app::application_id);
}

/// A socket's path may have only 107 bytes, so it is reached through an open descriptor of its folder.
class SocketAddress {
public:
    explicit SocketAddress(const fs::path& folder) : folder_(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC))
    {
        address_.sun_family = AF_UNIX;
        fmt::format_to_n(address_.sun_path, sizeof address_.sun_path - 1, "/proc/self/fd/{}/{}.socket", folder_.get(),
                         app::application_id);
    }

    [[nodiscard]] const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
    [[nodiscard]] const char* path() const { return address_.sun_path; }

private:
    os::Descriptor folder_;
    sockaddr_un address_{};
};

os::Descriptor new_socket()
{
    return os::Descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

bool peer_is_this_user(const os::Descriptor& socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

/// Only the holder of the lock may call this: it removes the socket that an earlier launcher left behind.
Result<os::Descriptor> listen_in(const fs::path& folder)
{
    const SocketAddress address(folder);
    ::unlink(address.path());
    auto socket = new_socket();
    if (::bind(socket.get(), address.get(), sizeof(sockaddr_un)) != 0 || ::listen(socket.get(), SOMAXCONN) != 0) {
        return std::unexpected(os::last_failure(folder));
    }
    return socket;
}

std::optional<os::Stream> connect_to(const fs::path& folder)
{
    const SocketAddress address(folder);
    auto socket = new_socket();
    if (::connect(socket.get(), address.get(), sizeof(sockaddr_un)) != 0 || !peer_is_this_user(socket)) {
        return std::nullopt;
    }
    return os::Stream(std::move(socket));
}

/// The message is the working folder and then each argument behind a NUL byte. Gives the launcher's answer.
Result<std::string> deliver(os::Stream& launcher, const SingleInstance::Arguments& arguments, const os::Wait& wait)
{
    std::error_code unknown_folder;
    std::string message = text::to_valid_utf8(fs::current_path(unknown_folder).native());
    for (const auto& argument : arguments) {
        message += separator;
        message += argument;
    }
    TRY(launcher.write(message, wait));
    launcher.finish_writing();
    return launcher.read_exact(taken.size(), wait);
}

Result<SingleInstance::Arguments> receive(os::Stream& sender, const os::Wait& wait)
{
    std::string message;
    for (auto piece = TRY(sender.read_some(wait)); !piece.empty(); piece = TRY(sender.read_some(wait))) {
        message += piece;
    }
    message = text::to_valid_utf8(message);
    const auto pieces = text::split(message, separator);
    return SingleInstance::Arguments(pieces.begin() + 1, pieces.end());
}

} // namespace

SingleInstance::SingleInstance(os::FileLock lock, os::Descriptor listener)
    : lock_(std::move(lock)), listener_(std::move(listener))
{
}

Result<fs::path> SingleInstance::default_folder()
{
    if (const auto runtime = os::xdg_runtime_dir(); runtime && os::is_dir(*runtime)) {
        return *runtime;
    }
    auto folder = os::temp_dir() / fmt::format("{}-{}", app::application_id, ::geteuid());
    TRY(os::create_new_dir(folder, S_IRWXU));
    // Anyone can take a name in the temporary directory first.
    struct stat status{};
    if (::lstat(folder.c_str(), &status) != 0 || status.st_uid != ::geteuid() ||
        (status.st_mode & (S_IFMT | ACCESSPERMS)) != (S_IFDIR | S_IRWXU)) {
        return std::unexpected(os::system_failure(std::errc::permission_denied, folder));
    }
    return folder;
}

Result<std::optional<SingleInstance>>
SingleInstance::claim_or_forward(const fs::path& folder, const Arguments& arguments, const Patience& patience)
{
    const auto lock = lock_file(folder);
    const auto take = [&](os::FileLock claimed) -> Result<std::optional<SingleInstance>> {
        return SingleInstance(std::move(claimed), TRY(listen_in(folder)));
    };
    bool waits_for_end = false;
    for (auto search = os::Wait::at_most(patience.to_connect); search.check();) {
        if (auto claimed = TRY(os::FileLock::try_acquire(lock))) {
            return take(std::move(*claimed));
        }
        auto launcher = connect_to(folder);
        if (!launcher) {
            std::this_thread::sleep_for(retry_interval);
            continue;
        }
        const auto answer = deliver(*launcher, arguments, os::Wait::at_most(patience.to_deliver));
        if (!answer && !os::failed_with(answer, std::errc::timed_out)) {
            // It closed the connection without an answer, as one does at the very end of its end: its lock is
            // about to be free.
            std::this_thread::sleep_for(retry_interval);
            continue;
        }
        if (!answer) {
            log::line("[q7] the arguments could not be forwarded to the running launcher within {} ms: {}",
                      patience.to_deliver.count(), answer.error().message);
        }
        if (!answer || *answer != ending_answer) {
            return std::nullopt;
        }
        if (!std::exchange(waits_for_end, true)) {
            log::line("[q7] the running launcher is ending; this one starts once it has ended");
        }
        // Its end may take long (servers stop one by one). It is asked again whenever this wait runs out, so that
        // one that stops answering is given up on as before.
        if (auto claimed = TRY(os::FileLock::acquire(lock, os::Wait::at_most(patience.to_connect)))) {
            return take(std::move(*claimed));
        }
        search = os::Wait::at_most(patience.to_connect);
    }
    log::line("[q7] a running launcher holds the lock, but its socket was not found within {} ms",
              patience.to_connect.count());
    return std::nullopt;
}

bool SingleInstance::is_claimed(const fs::path& folder)
{
    const auto lock = os::FileLock::try_acquire(lock_file(folder));
    return lock && !*lock;
}

void SingleInstance::serve(const std::function<void(Arguments)>& on_start, const std::stop_token& ending,
                           const std::stop_token& stop)
{
    const os::Descriptor listener = std::move(listener_);
    while (os::wait_until_ready({listener.get()}, os::Ready::to_read, {.stop = stop})) {
        os::Descriptor socket(::accept4(listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!socket || !peer_is_this_user(socket)) {
            continue;
        }
        os::Stream sender(std::move(socket));
        const auto wait = os::Wait::at_most(read_time_limit, stop);
        if (auto arguments = receive(sender, wait)) {
            if (ending.stop_requested()) {
                std::ignore = sender.write(ending_answer, wait);
                continue;
            }
            on_start(std::move(*arguments));
            std::ignore = sender.write(taken, wait);
        }
    }
}

} // namespace q7::shell
