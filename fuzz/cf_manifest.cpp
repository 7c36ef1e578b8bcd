// The manifest of a CurseForge modpack.

#include "q7-pack/modpack/cf_manifest.hpp"

#include "fuzz/fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)q7::pack::parse_cf_manifest(q7::fuzz::bytes_of(data, size));
    return 0;
}
