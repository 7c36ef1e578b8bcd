// bench-ensure_files <data folder> <host's URL> <list>: one pass of `ensure_files` over the assets of the JSON list.

#include "q7-base/text.hpp"
#include "q7-base/units.hpp"
#include "q7-os/json_file.hpp"
#include "q7-store/ensure.hpp"

#include <cstdio>

namespace q7 {
namespace {

// The path serves twice: after the host's URL to fetch the file, and below the shared folder to
// store it.
struct Asset {
    RelPath path;
    std::uint64_t size = 0;
    std::string sha1;
};
Q7_RECORD(Asset, path, size, sha1);

// The time covers the ensure_files call alone, while the memory peak is that of the whole process
// so far, reading the list included.
struct Pass {
    double milliseconds = 0;
    std::uint64_t peak_bytes = 0;
    std::uint64_t fetched = 0;
    std::uint64_t hashed = 0;
};
Q7_RECORD(Pass, milliseconds, peak_bytes, fetched, hashed);

std::uint64_t peak_memory()
{
    // Linux gives the peak resident memory on the "VmHWM:" line in units of 1,024 bytes, so
    // "VmHWM: 2000 kB" yields 2,048,000. Any other form ends the run with an exception.
    const auto status = os::read_file("/proc/self/status").value();
    const auto amount = text::split_whitespace(text::split_once(status, "VmHWM:").value().second).at(0);
    return text::to_number<std::uint64_t>(amount).value() * KiB;
}

Result<Pass> run_pass(const DataPaths& paths, const std::string& host, const fs::path& list)
{
    const auto assets = TRY(os::read_json_file<std::vector<Asset>>(list));
    std::vector<net::FileSpec> files;
    files.reserve(assets.size());
    for (const auto& [path, size, sha1] : assets) {
        files.push_back({{host + "/" + path.str()}, path, size, {.sha1 = sha1}});
    }
    const net::HttpClient http(net::HttpConfig::from_env());
    store::FileIndex index(paths);
    // Opened before the clock starts, so that opening the index does not count towards the pass.
    TRY(index.open());

    const auto start = Clock::now();
    const auto counts = TRY(store::ensure_files(http, index, {.root = paths.shared_dir(), .files = files}));
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    return Pass{took.count(), peak_memory(), counts.fetched, counts.hashed};
}

} // namespace
} // namespace q7

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto pass = q7::run_pass(q7::DataPaths(arguments.at(0)), arguments.at(1), arguments.at(2));
    // An error goes to standard output too, so a caller has to tell it from a result by the exit
    // status.
    std::puts((pass ? q7::json::compact(*pass) : pass.error().to_string()).c_str());
    return pass ? 0 : 1;
}
