// Relative paths from archives, catalogs and the front end.

#include "q7-model/rel_path.hpp"

#include "fuzz/fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace q7;
    const auto path = normalize_rel_path(fuzz::bytes_of(data, size));
    if (!path) {
        return 0;
    }
    // A checked path is its own normal form, and joined to a folder it stays inside.
    const auto again = normalize_rel_path(path->str());
    fuzz::require(again && *again == *path);
    (void)path->file_name();
    const fs::path base = "/game";
    const auto joined = (base / *path).lexically_normal();
    const auto below = joined.lexically_relative(base);
    fuzz::require(path->empty() || (!below.empty() && *below.begin() != ".."));
    return 0;
}
