// The index of a Modrinth modpack.

#include "fuzz/fuzz.hpp"
#include "q7-pack/modpack/mrpack.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace q7;
    const auto index = pack::check_pack_index(fuzz::bytes_of(data, size), "fuzz.mrpack");
    if (index) {
        for (const auto& file : index->files) {
            // Every path that passed lies below the game folder.
            const auto again = normalize_rel_path(file.request.path.str());
            fuzz::require(again && *again == file.request.path);
        }
    }
    return 0;
}
