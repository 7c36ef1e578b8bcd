#include "q7-os/atomic_write.hpp"

#include "q7-os/environment.hpp"
#include "q7-os/failure.hpp"
#include "q7-os/files.hpp"

#include <atomic>
#include <climits>

namespace q7::os {

fs::path path_with_suffix(const fs::path& path, std::string_view suffix)
{
    return path.native() + std::string(suffix);
}

std::string unique_name()
{
    static std::atomic<std::uint64_t> next{0};
    return std::to_string(own_pid()) + '-' + std::to_string(next++);
}

fs::path part_path_for(const fs::path& target)
{
    const auto suffix = '.' + unique_name() + ".part";
    // A target whose name just fits must not fail for the length of its part's.
    const auto name = target.filename().native().substr(0, NAME_MAX - suffix.size());
    return target.parent_path() / (name + suffix);
}

PartFile::PartFile(File file, fs::path target) : file_(std::move(file)), target_(std::move(target)) {}

PartFile::PartFile(PartFile&& other) noexcept
    : file_(std::move(other.file_)), target_(std::move(other.target_)), pending_(std::exchange(other.pending_, false))
{
}

PartFile::~PartFile()
{
    if (pending_) {
        std::ignore = remove_file(path());
    }
}

Result<PartFile> PartFile::create(const fs::path& target, Mode mode)
{
    TRY(create_parent_dirs(target));
    while (true) {
        auto file = File::create_new(part_path_for(target), mode);
        // The name can be taken by what an earlier launcher with the same process id left behind.
        if (!failed_with(file, std::errc::file_exists)) {
            return PartFile(TRY(std::move(file)), target);
        }
    }
}

Result<void> PartFile::commit()
{
    TRY(file_.close());
    TRY(rename_path(path(), target_));
    pending_ = false;
    return {};
}

Result<void> write_file_atomic(const fs::path& path, std::string_view bytes, Mode mode)
{
    return write_stream_atomic(path, [bytes](const ByteSink& sink) { return sink(bytes); }, mode);
}

Result<void> write_stream_atomic(const fs::path& path, const std::function<Result<void>(const ByteSink&)>& produce,
                                 Mode mode)
{
    auto part = TRY(PartFile::create(path, mode));
    TRY(produce([&](std::string_view piece) { return part.file().write(piece); }));
    return part.commit();
}

} // namespace q7::os
