/*
 * Seals secrets into files of their own and opens them again. A write derives the key from the
 * machine's identifier and the folder's salt, draws a fresh nonce, and stores nonce, sealed text
 * and tag in that order; a read cuts the file at the same places and gives up the text only if the
 * tag fits. The key is derived anew for every read and write, so the folder holds all the lasting
 * state. Beside the sealed files lie empty notes, which record that a secret went to the keyring
 * instead.
 */
#include "q7-auth/secrets/secret_files.hpp"

#include "q7-base/clean.hpp"
#include "q7-base/digest.hpp"
#include "q7-base/random.hpp"
#include "q7-base/text.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/file_lock.hpp"
#include "q7-os/files.hpp"

#include <openssl/evp.h>

#include <memory>

namespace q7::auth {
namespace {

constexpr std::size_t nonce_size = 12;
constexpr std::size_t tag_size = 16;
// Also the test of a usable salt: salt() replaces one of any other length.
constexpr std::size_t salt_size = 32;
constexpr Duration salt_patience = 5s;

// Changing either of these makes every stored secret unreadable.
constexpr std::string_view key_label = "kvn-secrets-v1";
constexpr std::string_view nameless_machine = "nameless-machine";

// The first file with text in it wins. Trimming keeps a trailing newline out of the key. The
// result goes into every key, so if it changes, secrets sealed before no longer open.
std::string machine_identifier()
{
    for (const auto* const path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        const auto content = os::read_file(path).value_or("");
        if (const auto id = text::trim(content); !id.empty()) {
            return std::string(id);
        }
    }
    return os::env("HOSTNAME").value_or(std::string(nameless_machine));
}

// The values are the direction flag that EVP_CipherInit takes: 1 encrypts, 0 decrypts.
enum class Direction { open = 0, seal = 1 };

/// Turns `data` over in place. Sealing fills `tag`, and opening checks it.
bool crypt(Direction direction, std::string key, std::string nonce, std::string name, std::string& data,
           std::string& tag)
{
    const auto bytes = [](std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); };
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> owner(EVP_CIPHER_CTX_new(),
                                                                                EVP_CIPHER_CTX_free);
    auto* const cipher = owner.get();
    const auto pass_tag = [&](int request) { return EVP_CIPHER_CTX_ctrl(cipher, request, tag_size, tag.data()) == 1; };
    int length = 0;
    // The order matters: opening must set the expected tag before the final step, which checks it,
    // while sealing can fetch the tag only after that step. The update without an output buffer
    // feeds in the name as authenticated data, so a file moved to another name fails the check. On
    // false, `data` may already be overwritten and must not be used.
    return cipher != nullptr &&
           EVP_CipherInit(cipher, EVP_chacha20_poly1305(), bytes(key), bytes(nonce), std::to_underlying(direction)) ==
               1 &&
           (direction == Direction::seal || pass_tag(EVP_CTRL_AEAD_SET_TAG)) &&
           EVP_CipherUpdate(cipher, nullptr, &length, bytes(name), static_cast<int>(name.size())) == 1 &&
           EVP_CipherUpdate(cipher, bytes(data), &length, bytes(data), static_cast<int>(data.size())) == 1 &&
           EVP_CipherFinal(cipher, bytes(data), &length) == 1 &&
           (direction == Direction::open || pass_tag(EVP_CTRL_AEAD_GET_TAG));
}

ErrorInfo damaged(std::string message)
{
    return ErrorInfo(ErrorCode::parse, std::move(message)).with_detail("reason", "secretDamaged");
}

} // namespace

Result<std::optional<std::string>> SecretFiles::read(const std::string& name) const
{
    const auto sealed = TRY(os::read_file_if_exists(file_of(name)));
    if (!sealed) {
        return std::nullopt;
    }
    // An empty secret makes a file of exactly 12 + 16 = 28 bytes, so 28 passes and 27 is damaged.
    // The check also keeps the subtraction below from wrapping around.
    if (sealed->size() < nonce_size + tag_size) {
        return damaged("secret file is damaged");
    }
    auto file_key = TRY(key());
    auto secret = sealed->substr(nonce_size, sealed->size() - nonce_size - tag_size);
    auto tag = sealed->substr(sealed->size() - tag_size);
    if (!crypt(Direction::open, std::move(file_key), sealed->substr(0, nonce_size), name, secret, tag)) {
        return damaged("secret file can't be read on this machine");
    }
    return secret;
}

Result<void> SecretFiles::write(const std::string& name, const std::string& secret) const
{
    auto file_key = TRY(key());
    // The key stays the same from write to write, and ChaCha20-Poly1305 must not see one nonce
    // twice under one key. The nonce is stored unsealed, since opening needs it.
    const auto nonce = random_bytes(nonce_size);
    auto sealed = secret;
    std::string tag(tag_size, '\0');
    if (!crypt(Direction::seal, std::move(file_key), nonce, name, sealed, tag)) {
        return ErrorInfo(ErrorCode::other, "encrypt failed");
    }
    return os::write_file_atomic(file_of(name), nonce + sealed + tag, os::mode_private);
}

Result<bool> SecretFiles::remove(const std::string& name) const
{
    const auto removed = os::remove_file(file_of(name));
    // A file that was not there gives false; any other failure is passed on.
    if (!removed && !failed_with(removed, ErrorCode::not_found)) {
        return removed.error();
    }
    return removed.has_value();
}

bool SecretFiles::kept_in_keyring(const std::string& name) const
{
    return os::name_taken(keyring_note_of(name));
}

Result<void> SecretFiles::note_kept_in_keyring(const std::string& name, bool kept) const
{
    const auto note = keyring_note_of(name);
    if (kept) {
        return os::write_file_atomic(note, "", os::mode_private);
    }
    // The note's existence is its whole meaning, so a note that is already gone counts as success.
    const auto removed = os::remove_file(note);
    return removed || failed_with(removed, ErrorCode::not_found) ? Result<void>() : removed;
}

fs::path SecretFiles::file_of(std::string_view name) const
{
    return dir_ / (text::file_stem_prefix(name, name.size()) + ".q7s");
}

fs::path SecretFiles::keyring_note_of(std::string_view name) const
{
    return dir_ / (text::file_stem_prefix(name, name.size()) + ".keyring");
}

Result<std::string> SecretFiles::key() const
{
    const auto stored_salt = TRY(salt());
    // SHA-256 yields 32 bytes, the length of a ChaCha20 key.
    return digest(Algorithm::sha256, std::string(key_label) + machine_identifier() + stored_salt);
}

/// A new salt loses every secret. So one that merely cannot be read is an error, and only one launcher makes it.
Result<std::string> SecretFiles::salt() const
{
    // Held until the return, so that looking for a salt and making one are a single step.
    // Otherwise two launchers could both find none, and what one sealed would be lost to the
    // other's salt.
    const auto held = TRY(os::FileLock::acquire(dir_ / ".salt.lock", os::Wait::at_most(salt_patience)));
    if (!held) {
        return ErrorInfo::refusal("lockTimeout", "another launcher window is busy with the stored sign-ins");
    }
    const auto file = dir_ / ".salt";
    auto bytes = TRY(os::read_file_if_exists(file)).value_or("");
    if (bytes.size() != salt_size) {
        bytes = random_bytes(salt_size);
        TRY(os::write_file_atomic(file, bytes, os::mode_private));
    }
    return bytes;
}

} // namespace q7::auth
