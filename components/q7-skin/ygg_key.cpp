/*
 * Holds an RSA key pair that signs bytes with SHA-1 and exports its public half. load_or_create is
 * the usual way in: it reads the stored PKCS#8 file through from_pkcs8 or, failing that, generates
 * a key and saves it before handing it out. Buffers that held the private key in encoded form are
 * wiped when their scope ends. OpenSSL objects are released by scope guards or by key_, so early
 * returns need no cleanup of their own.
 */
#include "q7-skin/ygg_key.hpp"

#include "q7-base/encoding.hpp"
#include "q7-base/scope_exit.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace q7::skin {
namespace {

constexpr unsigned key_bits = 2048;
constexpr std::size_t pem_line = 64;

std::string openssl_error()
{
    // Takes the oldest error off OpenSSL's queue. The text is always ended by a NUL within the
    // buffer, and the string is cut there.
    std::string text(256, '\0');
    ERR_error_string_n(ERR_get_error(), text.data(), text.size());
    text.resize(text.find('\0'));
    return text;
}

template <class Object>
std::string der_of(Object* object, int (*encode)(Object*, unsigned char**))
{
    // A null pointer makes the encoder allocate the buffer itself, which must then be freed here.
    // It is cleared as well, since it may hold a private key; wiping the returned copy is up to
    // the caller. Empty means the encoding failed.
    unsigned char* bytes = nullptr;
    const int length = encode(object, &bytes);
    if (length <= 0) {
        return {};
    }
    std::string der(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    OPENSSL_clear_free(bytes, static_cast<std::size_t>(length));
    return der;
}

Result<std::string> pkcs8_of(EVP_PKEY* key)
{
    PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key);
    const ScopeExit free_info([&] { PKCS8_PRIV_KEY_INFO_free(info); });
    auto der = info != nullptr ? der_of(static_cast<const PKCS8_PRIV_KEY_INFO*>(info), i2d_PKCS8_PRIV_KEY_INFO)
                               : std::string();
    if (der.empty()) {
        return ErrorInfo(ErrorCode::other, "key encoding: " + openssl_error());
    }
    return der;
}

} // namespace

SigningKey::SigningKey(evp_pkey_st* key) : key_(key, EVP_PKEY_free) {}

Result<SigningKey> SigningKey::from_pkcs8(std::string_view der)
{
    const auto* start = reinterpret_cast<const unsigned char*>(der.data());
    const auto* cursor = start;
    PKCS8_PRIV_KEY_INFO* info = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &cursor, static_cast<long>(der.size()));
    const ScopeExit free_info([&] { PKCS8_PRIV_KEY_INFO_free(info); });
    // The decoder moves `cursor` past what it read, so comparing it with the end refuses a key
    // followed by extra bytes. The new key is independent of `info`, which the guard frees.
    EVP_PKEY* key = info != nullptr && cursor == start + der.size() ? EVP_PKCS82PKEY(info) : nullptr;
    if (key == nullptr || !EVP_PKEY_is_a(key, "RSA") || EVP_PKEY_get_bits(key) < static_cast<int>(key_bits)) {
        // Reached with a null key too, which EVP_PKEY_free ignores.
        EVP_PKEY_free(key);
        return ErrorInfo(ErrorCode::parse, "not a PKCS#8 RSA key");
    }
    return SigningKey(key);
}

Result<SigningKey> SigningKey::load_or_create(const fs::path& skins_dir)
{
    const auto file = skins_dir / "ygg-key.der";
    if (auto stored = os::read_file(file)) {
        const ScopeExit wipe([&] { OPENSSL_cleanse(stored->data(), stored->size()); });
        // A file that cannot be read or parsed is not an error: control falls through, and a new
        // key is written in its place.
        if (auto key = from_pkcs8(*stored)) {
            return key;
        }
    }
    EVP_PKEY* made = EVP_RSA_gen(key_bits);
    if (made == nullptr) {
        return ErrorInfo(ErrorCode::other, "RSA key generation: " + openssl_error());
    }
    // Owns `made` from here on, so a failed encoding or write still frees it. `made` stays usable
    // below while `key` lives.
    SigningKey key(made);
    auto der = TRY(pkcs8_of(made));
    const ScopeExit wipe([&] { OPENSSL_cleanse(der.data(), der.size()); });
    // Saved before it is returned, so a caller never gets a new key that the next start could not
    // load.
    TRY(os::write_file_atomic(file, der, os::mode_private));
    return key;
}

std::string SigningKey::public_der() const
{
    return der_of(static_cast<const EVP_PKEY*>(key_.get()), i2d_PUBKEY);
}

std::string SigningKey::public_pem() const
{
    const auto base64 = to_base64(public_der());
    std::string pem = "-----BEGIN PUBLIC KEY-----\n";
    // The last line may be shorter: a generated key has 294 bytes of DER, so 392 characters, which
    // makes six full lines and one of 8.
    for (std::size_t at = 0; at < base64.size(); at += pem_line) {
        pem += base64.substr(at, pem_line) + '\n';
    }
    return pem + "-----END PUBLIC KEY-----\n";
}

std::string SigningKey::sign_sha1(std::string_view bytes) const
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const ScopeExit free_context([&] { EVP_MD_CTX_free(context); });
    std::size_t length = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // The first EVP_DigestSign, given no buffer, only reports the largest size the signature may
    // have; the second one signs, and the string is then cut to the length it reports. An empty
    // result means signing failed.
    if (context == nullptr || EVP_DigestSignInit(context, nullptr, EVP_sha1(), nullptr, key_.get()) != 1 ||
        EVP_DigestSign(context, nullptr, &length, data, bytes.size()) != 1) {
        return {};
    }
    std::string signature(length, '\0');
    if (EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length, data, bytes.size()) != 1) {
        return {};
    }
    signature.resize(length);
    return signature;
}

} // namespace q7::skin
