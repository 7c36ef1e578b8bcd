/*
 * Computes and compares file digests of several kinds. One table links each kind's name and
 * algorithm to its field in `Hashes`, and comparing, merging and hashing all loop over it. Data is
 * fed piece by piece to a set of running hashers, whose results are then checked against the
 * expected digests.
 */
#include "q7-net/hash.hpp"

#include "q7-base/text.hpp"
#include "q7-os/file.hpp"

#include <algorithm>
#include <array>

namespace q7::net {
namespace {

struct Kind {
    std::string_view name;
    Algorithm algorithm;
    std::optional<std::string> Hashes::* field;
};

// A kind without a row here would be neither computed nor checked. The order decides which
// mismatch `check_hashes` reports when several digests differ: sha1 comes first.
constexpr std::array kinds{
    Kind{"sha1", Algorithm::sha1, &Hashes::sha1},
    Kind{"sha512", Algorithm::sha512, &Hashes::sha512},
    Kind{"md5", Algorithm::md5, &Hashes::md5},
    Kind{"sha256", Algorithm::sha256, &Hashes::sha256},
};

} // namespace

bool Hashes::agrees_with(const Hashes& other) const
{
    return std::ranges::all_of(kinds, [&](const Kind& kind) {
        const auto& ours = this->*kind.field;
        const auto& theirs = other.*kind.field;
        // A digest missing on either side is no contradiction, so two sets with no kind in common
        // agree.
        return !ours || !theirs || text::equals_ignore_case(*ours, *theirs);
    });
}

void Hashes::complete_from(const Hashes& other)
{
    for (const auto& kind : kinds) {
        if (!(this->*kind.field)) {
            this->*kind.field = other.*kind.field;
        }
    }
}

HasherSet::HasherSet(const Hashes& wanted)
{
    for (const auto& kind : kinds) {
        if (wanted.*kind.field) {
            running_.push_back({kind.field, Hasher(kind.algorithm)});
        }
    }
}

HasherSet HasherSet::with_sha1(Hashes wanted)
{
    // Only the presence of a field selects a hasher, so the placeholder text is never compared.
    wanted.sha1.emplace();
    return HasherSet(wanted);
}

void HasherSet::update(std::string_view bytes)
{
    for (auto& running : running_) {
        running.hasher.update(bytes);
    }
}

Hashes HasherSet::finish()
{
    Hashes hashes;
    for (auto& running : running_) {
        hashes.*running.field = running.hasher.finish_hex();
    }
    return hashes;
}

Result<HashedFile> hash_file(const fs::path& path, const Hashes& wanted)
{
    auto file = TRY(os::File::open(path));
    auto hashers = HasherSet::with_sha1(wanted);
    std::uint64_t size = 0;
    TRY(file.read_to([&](std::string_view piece) -> Result<void> {
        // Size and digests come from the same pieces, so they describe the same read of the file.
        hashers.update(piece);
        size += piece.size();
        return {};
    }));
    return HashedFile{size, hashers.finish()};
}

Result<void> check_hashes(const Hashes& expected, const Hashes& actual, std::string_view file)
{
    for (const auto& kind : kinds) {
        const auto& wanted = expected.*kind.field;
        // A digest that was not computed becomes empty text, so a nonempty expected one fails
        // instead of being skipped.
        const auto found = (actual.*kind.field).value_or("");
        if (wanted && !text::equals_ignore_case(*wanted, found)) {
            return ErrorInfo(ErrorCode::hash_mismatch, std::string(kind.name) + " doesn't match")
                .with_detail("file", file)
                .with_detail("expected", *wanted)
                .with_detail("actual", found);
        }
    }
    return {};
}

Result<void> check_bytes_hashes(std::string_view bytes, const Hashes& expected, std::string_view file)
{
    HasherSet hashers(expected);
    hashers.update(bytes);
    return check_hashes(expected, hashers.finish(), file);
}

std::string sha1_hex(std::string_view bytes)
{
    return digest_hex(Algorithm::sha1, bytes);
}

} // namespace q7::net
