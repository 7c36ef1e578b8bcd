#pragma once

#include "q7-base/digest.hpp"
#include "q7-base/error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace q7::net {

/// Digests in hexadecimal: computed ones in lower case, expected ones in either.
struct Hashes {
    std::optional<std::string> sha1{};
    std::optional<std::string> sha512{};
    std::optional<std::string> md5{};
    std::optional<std::string> sha256{};

    bool empty() const { return *this == Hashes(); }
    /// Whether every digest that both have is the same.
    bool agrees_with(const Hashes& other) const;
    /// Takes from `other` the digests that are missing here.
    void complete_from(const Hashes& other);

    bool operator==(const Hashes&) const = default;
};

/// Computes, in one pass, just the digests that `wanted` has.
class HasherSet {
public:
    explicit HasherSet(const Hashes& wanted);
    static HasherSet with_sha1(Hashes wanted);

    void update(std::string_view bytes);
    Hashes finish();

private:
    struct Running {
        std::optional<std::string> Hashes::* field;
        Hasher hasher;
    };

    std::vector<Running> running_;
};

struct HashedFile {
    std::uint64_t size = 0;
    Hashes hashes; ///< `sha1` is always there.
};

Result<HashedFile> hash_file(const fs::path& path, const Hashes& wanted = {});

/// Fails with code `hash_mismatch` at the first expected digest that `actual` lacks or contradicts. `file` names the
/// subject in the error.
Result<void> check_hashes(const Hashes& expected, const Hashes& actual, std::string_view file);
Result<void> check_bytes_hashes(std::string_view bytes, const Hashes& expected, std::string_view file);

std::string sha1_hex(std::string_view bytes);

} // namespace q7::net
