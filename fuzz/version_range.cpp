// Mod versions and ranges: the first line is the version, the rest the range.

#include "q7-content/mods/version_range.hpp"

#include "fuzz/fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace q7;
    const auto input = fuzz::bytes_of(data, size);
    const auto cut = std::min(input.find('\n'), input.size());
    const auto version = input.substr(0, cut);
    // Without a newline the whole input is the version and the range is empty.
    const auto range = input.substr(std::min(cut + 1, input.size()));
    (void)content::range_matches(version, range);
    const auto a = content::parse_mod_version(version);
    // The range text is also tried as a plain version, which gives a second operand to compare.
    const auto b = content::parse_mod_version(range);
    if (a && b) {
        const auto order = content::compare_mod_versions(*a, *b);
        // Swapping the operands must mirror the result: if a is less than b, b must be greater
        // than a.
        fuzz::require(content::compare_mod_versions(*b, *a) == (0 <=> order));
        fuzz::require(content::compare_mod_versions(*a, *a) == 0);
    }
    return 0;
}
