#pragma once

#include "q7-base/error.hpp"

#include <optional>
#include <string>

namespace q7::auth {

/// Secrets for a desktop without a keyring: one file each, sealed by ChaCha20-Poly1305 with a key that is derived from
/// the machine's identity and the folder's `.salt`. A copy of the folder is of no use on another machine, nor a file
/// under another name. What does not open is an error with the reason `secretDamaged`.
class SecretFiles {
public:
    explicit SecretFiles(fs::path dir) : dir_(std::move(dir)) {}

    Result<std::optional<std::string>> read(const std::string& name) const;
    Result<void> write(const std::string& name, const std::string& secret) const;
    /// Whether there was one.
    Result<bool> remove(const std::string& name) const;

    /// Whether the secret `name` was last put into the desktop's keyring, which this folder then only remembers.
    bool kept_in_keyring(const std::string& name) const;
    Result<void> note_kept_in_keyring(const std::string& name, bool kept) const;

private:
    fs::path file_of(std::string_view name) const;
    fs::path keyring_note_of(std::string_view name) const;
    Result<std::string> key() const;
    Result<std::string> salt() const;

    fs::path dir_;
};

} // namespace q7::auth
