#pragma once

#include "q7-auth/accounts.hpp"
#include "q7-auth/secrets/secret_files.hpp"
#include "q7-base/guarded.hpp"
#include "q7-os/keyring.hpp"

namespace q7::auth {

enum class SecretBackend { credential_manager, keychain, secret_service, encrypted_file };
Q7_ENUM(SecretBackend, credential_manager, keychain, secret_service, encrypted_file);

/// Each user's refresh token: in the desktop's keyring, or in encrypted files where there is none or `Q7_SECRET_FILE`
/// is "1". Every data folder has secrets of its own.
///
/// A desktop's keyring may be there at one start and not at the next, so a secret is looked for where it was last
/// put. One that was written to a file for want of a keyring moves into the keyring when that is back; one that lies
/// in a keyring that is not there now is an error with the reason `keyring`, never a missing secret.
class SecretStore {
public:
    explicit SecretStore(const fs::path& home, std::stop_token quit = {});

    /// Where new secrets go; chosen at its first use, for the rest of the run.
    SecretBackend backend() const;
    /// Set when the secrets are kept in files only because the desktop has no keyring: "noKeyring".
    std::optional<std::string> fallback_note() const;

    Result<std::optional<std::string>> read_secret(Uid uid) const;
    Result<void> write_secret(Uid uid, const std::string& secret) const;
    /// Whether there was one.
    Result<bool> delete_secret(Uid uid) const;

    /// For the uninstaller: takes this data folder's secrets out of the keyring, and counts them. Files stay.
    Result<std::size_t> purge_secrets() const;

private:
    std::string secret_name(Uid uid) const;
    bool keyring_in_use() const { return backend() == SecretBackend::secret_service; }
    Result<std::optional<std::string>> read_into_keyring(const std::string& name) const;
    Result<std::optional<std::string>> read_from_files(const std::string& name) const;

    std::string name_suffix_;
    os::Keyring keyring_;
    SecretFiles files_;
    bool forced_files_;
    mutable Lazy<bool> keyring_available_;
};

} // namespace q7::auth
