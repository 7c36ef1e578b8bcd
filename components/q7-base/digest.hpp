#pragma once

#include "q7-base/error.hpp"

#include <memory>

struct evp_md_ctx_st;

namespace q7 {

enum class Algorithm { md5, sha1, sha256, sha512 };

/// Digests bytes that arrive in pieces.
class Hasher {
public:
    explicit Hasher(Algorithm algorithm);

    void update(std::string_view bytes);
    /// The digest as raw bytes. The hasher then starts afresh.
    std::string finish();
    /// The same in lower-case hexadecimal.
    std::string finish_hex();

private:
    std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> context_;
};

std::string digest(Algorithm algorithm, std::string_view bytes);
std::string digest_hex(Algorithm algorithm, std::string_view bytes);

/// Compares secrets in a time that does not tell where they differ.
bool secrets_equal(std::string_view a, std::string_view b);

/// Forty lower-case hexadecimal digits, and so safe as a file name. All zeros by default.
class Sha1 {
public:
    Sha1() = default;

    /// Takes either letter case; fails with code `parse`.
    static Result<Sha1> parse(std::string_view hex);
    /// The digest of a `.sha1` file that a repository publishes beside a file: its first word, for some put the file's
    /// name after it. Fails with code `parse` unless that word is exactly forty hexadecimal digits.
    static Result<Sha1> parse_published(std::string_view body);
    static Sha1 of(std::string_view bytes);

    const std::string& str() const { return hex_; }
    auto operator<=>(const Sha1&) const = default;

private:
    static constexpr std::size_t digits = 40;

    explicit Sha1(std::string hex) : hex_(std::move(hex)) {}

    std::string hex_ = std::string(digits, '0');
};

} // namespace q7
