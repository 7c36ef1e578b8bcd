#include "q7-base/digest.hpp"

#include "q7-base/encoding.hpp"
#include "q7-base/panic.hpp"
#include "q7-base/text.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>

namespace q7 {
namespace {

const EVP_MD* implementation(Algorithm algorithm)
{
    // Fetched once: OpenSSL would otherwise search its providers, under a lock, for every hasher.
    static const std::array fetched{
        EVP_MD_fetch(nullptr, "MD5", nullptr),
        EVP_MD_fetch(nullptr, "SHA1", nullptr),
        EVP_MD_fetch(nullptr, "SHA256", nullptr),
        EVP_MD_fetch(nullptr, "SHA512", nullptr),
    };
    return fetched[std::to_underlying(algorithm)];
}

void require(bool succeeded)
{
    if (!succeeded) {
        throw Bug("OpenSSL cannot compute a digest");
    }
}

} // namespace

Hasher::Hasher(Algorithm algorithm) : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free)
{
    require(context_ && EVP_DigestInit_ex2(context_.get(), implementation(algorithm), nullptr) == 1);
}

void Hasher::update(std::string_view bytes)
{
    require(EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) == 1);
}

std::string Hasher::finish()
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> bytes{};
    unsigned size = 0;
    require(EVP_DigestFinal_ex(context_.get(), bytes.data(), &size) == 1);
    require(EVP_DigestInit_ex2(context_.get(), nullptr, nullptr) == 1);
    return {bytes.begin(), bytes.begin() + size};
}

std::string Hasher::finish_hex()
{
    return to_hex(finish());
}

std::string digest(Algorithm algorithm, std::string_view bytes)
{
    Hasher hasher(algorithm);
    hasher.update(bytes);
    return hasher.finish();
}

std::string digest_hex(Algorithm algorithm, std::string_view bytes)
{
    return to_hex(digest(algorithm, bytes));
}

bool secrets_equal(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

Result<Sha1> Sha1::parse(std::string_view hex)
{
    if (!is_hex(hex, digits)) {
        return ErrorInfo(ErrorCode::parse, "invalid sha1").with_detail("sha1", hex);
    }
    return Sha1(text::to_lower(hex));
}

Result<Sha1> Sha1::parse_published(std::string_view body)
{
    const auto words = text::split_whitespace(body);
    return parse(words.empty() ? std::string_view() : words.front());
}

Sha1 Sha1::of(std::string_view bytes)
{
    return Sha1(digest_hex(Algorithm::sha1, bytes));
}

} // namespace q7
