/*
 * Computes a file's fingerprint in two streaming passes: the first counts the bytes that matter,
 * the second feeds them to the hash. Both must use the same filter, because the count goes into
 * the hash's starting value.
 */
#include "q7-content/curseforge/fingerprint.hpp"

#include "q7-os/file.hpp"

namespace q7::content {
namespace {

constexpr std::uint32_t seed = 1;

class Murmur2 {
public:
    explicit Murmur2(std::uint32_t length) : hash_(seed ^ length) {}

    void add(unsigned char byte)
    {
        // Packs four bytes with the first one lowest: 01 02 03 04 become 0x04030201.
        word_ |= std::uint32_t{byte} << filled_bits_;
        filled_bits_ += 8;
        if (filled_bits_ == 32) {
            word_ *= multiplier;
            word_ ^= word_ >> 24;
            hash_ = (hash_ * multiplier) ^ (word_ * multiplier);
            word_ = 0;
            filled_bits_ = 0;
        }
    }

    std::uint32_t finish() const
    {
        // One to three bytes may be left over. When the length is a multiple of four there are
        // none, and this extra multiplication must be skipped.
        auto hash = filled_bits_ > 0 ? (hash_ ^ word_) * multiplier : hash_;
        hash = (hash ^ (hash >> 13)) * multiplier;
        return hash ^ (hash >> 15);
    }

private:
    static constexpr std::uint32_t multiplier = 0x5bd1e995;

    std::uint32_t hash_;
    std::uint32_t word_ = 0;
    unsigned filled_bits_ = 0;
};

template <class Visit>
Result<void> for_each_kept_byte(os::File& file, const Visit& visit)
{
    // Rewinds, since the second pass would otherwise start at the end of the file.
    TRY(file.seek(0));
    return file.read_to([&](std::string_view piece) -> Result<void> {
        for (const char byte : piece) {
            if (byte != '\t' && byte != '\n' && byte != '\r' && byte != ' ') {
                visit(static_cast<unsigned char>(byte));
            }
        }
        return {};
    });
}

} // namespace

// The hash begins with the length, so the file is read twice rather than held in memory.
Result<std::uint32_t> cf_fingerprint(const fs::path& path)
{
    auto file = TRY(os::File::open(path));
    std::uint32_t length = 0;
    TRY(for_each_kept_byte(file, [&](unsigned char) { ++length; }));
    Murmur2 hash(length);
    TRY(for_each_kept_byte(file, [&](unsigned char byte) { hash.add(byte); }));
    return hash.finish();
}

} // namespace q7::content
