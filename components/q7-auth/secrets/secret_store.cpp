#include "q7-auth/secrets/secret_store.hpp"

#include "q7-base/digest.hpp"
#include "q7-model/paths.hpp"
#include "q7-model/product.hpp"
#include "q7-os/environment.hpp"

namespace q7::auth {
namespace {

std::string data_folder_tag(const fs::path& home)
{
    constexpr std::size_t digits = 8;
    return digest_hex(Algorithm::sha256, normalize_path_key(home)).substr(0, digits);
}

} // namespace

SecretStore::SecretStore(const fs::path& home, std::stop_token quit)
    : name_suffix_("@" + data_folder_tag(home)),
      keyring_(std::string(product_name), std::move(quit)),
      files_(home / "secure")
{
}

SecretBackend SecretStore::backend() const
{
    return backend_.get([] {
        const bool keyring = !os::env_flag("Q7_SECRET_FILE") && os::Keyring::is_available();
        return keyring ? SecretBackend::secret_service : SecretBackend::encrypted_file;
    });
}

auto SecretStore::with_backend(auto use) const
{
    return backend() == SecretBackend::secret_service ? use(keyring_) : use(files_);
}

Result<std::optional<std::string>> SecretStore::read_secret(Uid uid) const
{
    return with_backend([&](const auto& secrets) { return secrets.read(secret_name(uid)); });
}

Result<void> SecretStore::write_secret(Uid uid, const std::string& secret) const
{
    return with_backend([&](const auto& secrets) { return secrets.write(secret_name(uid), secret); });
}

Result<bool> SecretStore::delete_secret(Uid uid) const
{
    return with_backend([&](const auto& secrets) { return secrets.remove(secret_name(uid)); });
}

Result<std::size_t> SecretStore::purge_secrets() const
{
    if (!os::Keyring::is_available()) {
        return 0;
    }
    const auto names = TRY(keyring_.names());
    std::size_t removed = 0;
    for (const auto& name : names) {
        if (name.starts_with("q7id:") && name.ends_with(name_suffix_) && TRY(keyring_.remove(name))) {
            ++removed;
        }
    }
    return removed;
}

std::string SecretStore::secret_name(Uid uid) const
{
    return q7id_account_id(uid) + name_suffix_;
}

} // namespace q7::auth
