#pragma once

#include "q7-base/error.hpp"

#include <memory>
#include <string>

struct evp_pkey_st;

namespace q7::skin {

/// The RSA key with which the local skin server signs what it serves.
class SigningKey {
public:
    /// `skins/ygg-key.der`, an unencrypted PKCS#8 key readable by its owner alone. A file that is missing or not such a
    /// key is replaced by a new 2048-bit one: nothing that was signed with an old key outlives a game.
    static Result<SigningKey> load_or_create(const fs::path& skins_dir);
    static Result<SigningKey> from_pkcs8(std::string_view der);

    /// The public key's SubjectPublicKeyInfo in DER.
    std::string public_der() const;
    /// The same in PEM, with lines of 64 characters, each ended by "\n".
    std::string public_pem() const;
    /// RSASSA-PKCS1-v1_5 over SHA-1, which is what the game checks.
    std::string sign_sha1(std::string_view bytes) const;

private:
    explicit SigningKey(evp_pkey_st* key);

    std::shared_ptr<evp_pkey_st> key_;
};

} // namespace q7::skin
