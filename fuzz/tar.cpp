// tar archives. The input is the tar itself; it is compressed here, since only .tar.gz files are read.

#include "q7-archive/tar.hpp"

#include "fuzz/fuzz.hpp"
#include "q7-archive/gzip.hpp"

#include <unistd.h>

#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace q7;
    // The process id keeps fuzzers running in parallel from overwriting each other's archive;
    // within one process each input replaces the last.
    static const fs::path file = fs::temp_directory_path() / ("kvn-fuzz-tar-" + std::to_string(getpid()) + ".tar.gz");
    {
        // The inner block closes the stream, so all bytes are flushed before the archive is read.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << archive::gzip(fuzz::bytes_of(data, size));
    }
    (void)archive::read_tar_gz(file, [](const archive::TarEntry& entry) -> Result<void> {
        (void)entry.is_executable();
        // Reading the content through exercises more than the headers alone would.
        if (entry.kind == archive::TarKind::file && entry.stream) {
            std::size_t total = 0;
            return entry.stream([&](std::string_view piece) -> Result<void> {
                total += piece.size();
                return {};
            });
        }
        return {};
    });
    return 0;
}
