#pragma once

#include "q7-auth/accounts.hpp"
#include "q7-auth/secrets/secret_files.hpp"
#include "q7-base/guarded.hpp"
#include "q7-os/keyring.hpp"

namespace q7::auth {

enum class SecretBackend { credential_manager, keychain, secret_service, encrypted_file };
Q7_ENUM(SecretBackend, credential_manager, keychain, secret_service, encrypted_file);

/// Each user's refresh token: in the desktop's keyring, or in encrypted files where there is none or `Q7_SECRET_FILE`
/// is "1". Every data folder has secrets of its own. Nothing ever falls back from one backend to the other.
class SecretStore {
public:
    explicit SecretStore(const fs::path& home, std::stop_token quit = {});

    /// Chosen at its first use, for the rest of the run.
    SecretBackend backend() const;

    Result<std::optional<std::string>> read_secret(Uid uid) const;
    Result<void> write_secret(Uid uid, const std::string& secret) const;
    /// Whether there was one.
    Result<bool> delete_secret(Uid uid) const;

    /// For the uninstaller: takes this data folder's secrets out of the keyring, and counts them. Files stay.
    Result<std::size_t> purge_secrets() const;

private:
    std::string secret_name(Uid uid) const;
    auto with_backend(auto use) const;

    std::string name_suffix_;
    os::Keyring keyring_;
    SecretFiles files_;
    mutable Lazy<SecretBackend> backend_;
};

} // namespace q7::auth
