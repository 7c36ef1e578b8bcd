// JSON text, as a tree and as a typed record.

#include "q7-base/json.hpp"

#include "fuzz/fuzz.hpp"
#include "q7-base/record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace q7;
    const auto tree = json::parse_tree(fuzz::bytes_of(data, size));
    if (!tree) {
        return 0;
    }
    // What was read writes out as JSON that reads back and writes the same.
    json::Writer writer(json::Layout::compact);
    writer.value(*tree);
    const auto text = std::move(writer).take();
    const auto again = json::parse_tree(text);
    fuzz::require(again.has_value());
    json::Writer second(json::Layout::compact);
    second.value(*again);
    fuzz::require(std::move(second).take() == text);
    (void)json::read<ErrorInfo>(*tree, "fuzz");
    return 0;
}
