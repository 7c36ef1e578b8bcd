// ZIP archives: the directory, then every entry.

#include "fuzz/fuzz.hpp"
#include "q7-archive/zip_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace q7;
    auto zip = archive::ZipReader::from_bytes(std::string(fuzz::bytes_of(data, size)));
    if (!zip) {
        return 0;
    }
    for (const auto& entry : zip->entries()) {
        // Checks only that something is found, not that it is this very entry.
        fuzz::require(zip->find(entry.name) != nullptr);
        const auto content = zip->read(entry, 1 << 20);
        // A read may fail, but one that succeeds must yield exactly the size the entry declares.
        fuzz::require(!content || content->size() == entry.size);
    }
    return 0;
}
