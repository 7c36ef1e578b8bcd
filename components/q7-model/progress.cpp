#include "q7-model/progress.hpp"

#include "q7-model/product.hpp"

#include <fmt/core.h>

namespace q7 {

ProgressReporter::ProgressReporter(JobId id, Sink sink)
    : id_(id), sink_(sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr)
{
}

void ProgressReporter::stage(LaunchStage stage, std::uint64_t done, std::uint64_t total) const
{
    send(StageProgress{id_, stage, done, total});
}

void ProgressReporter::bytes(std::uint64_t done, std::uint64_t total, std::uint64_t bps) const
{
    send(BytesProgress{id_, done, total, bps});
}

void ProgressReporter::file(std::string_view path) const
{
    send(FileProgress{id_, std::string(path)});
}

void ProgressReporter::log(LogStream stream, std::string line) const
{
    send(LogProgress{id_, stream, std::move(line)});
}

void ProgressReporter::notice(std::string_view text, LogStream stream) const
{
    log(stream, fmt::format("[{}] {}", product_name, text));
}

void ProgressReporter::send(Progress progress) const
{
    if (sink_) {
        (*sink_)(std::move(progress));
    }
}

} // namespace q7
