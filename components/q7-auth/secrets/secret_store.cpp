/*
 * Decides for each secret whether the keyring or the encrypted files answer, and carries secrets
 * from files into the keyring. Both places use the same name, made of the account's id and a tag
 * of the data folder. The note that SecretFiles keeps beside its files links the two: it is set
 * once the keyring has taken a secret, and lets a later run without a keyring tell an unreachable
 * secret from a missing one.
 */
#include "q7-auth/secrets/secret_store.hpp"

#include "q7-base/digest.hpp"
#include "q7-model/paths.hpp"
#include "q7-model/product.hpp"
#include "q7-os/environment.hpp"

namespace q7::auth {
namespace {

std::string data_folder_tag(const fs::path& home)
{
    // Eight hex digits tell apart the keyring entries of different data folders. The path is
    // normalized first, so that one folder spelled in two ways can get one tag.
    constexpr std::size_t digits = 8;
    return digest_hex(Algorithm::sha256, normalize_path_key(home)).substr(0, digits);
}

} // namespace

SecretStore::SecretStore(const fs::path& home, std::stop_token quit)
    : name_suffix_("@" + data_folder_tag(home)),
      keyring_(std::string(product_name), std::move(quit)),
      files_(home / "secure"),
      forced_files_(os::env_flag("Q7_SECRET_FILE"))
{
}

SecretBackend SecretStore::backend() const
{
    const bool keyring = !forced_files_ && keyring_available_.get([] { return os::Keyring::is_available(); });
    return keyring ? SecretBackend::secret_service : SecretBackend::encrypted_file;
}

std::optional<std::string> SecretStore::fallback_note() const
{
    const bool for_want_of_keyring = !forced_files_ && !keyring_in_use();
    return for_want_of_keyring ? std::optional<std::string>("noKeyring") : std::nullopt;
}

Result<std::optional<std::string>> SecretStore::read_secret(Uid uid) const
{
    const auto name = secret_name(uid);
    return keyring_in_use() ? read_into_keyring(name) : read_from_files(name);
}

/// A file holds a newer secret than the keyring: it is written only while there is no keyring, and taken away when
/// the keyring takes the secret.
Result<std::optional<std::string>> SecretStore::read_into_keyring(const std::string& name) const
{
    const auto in_file = files_.read(name);
    // A file that cannot be read is passed over like a missing one, and the keyring answers.
    if (!in_file || !*in_file) {
        return keyring_.read(name);
    }
    // The file goes last, once the keyring has the secret and the note is written. If either step
    // fails, the file stays and the next read tries the move again.
    if (keyring_.write(name, **in_file) && files_.note_kept_in_keyring(name, true)) {
        (void)files_.remove(name);
    }
    return in_file;
}

Result<std::optional<std::string>> SecretStore::read_from_files(const std::string& name) const
{
    auto in_file = TRY(files_.read(name));
    if (in_file || !files_.kept_in_keyring(name)) {
        return in_file;
    }
    // Asks the desktop afresh instead of using backend(), which also picks files when they are
    // forced or when the keyring was away at its first use. A secret left in the keyring can then
    // still be read.
    if (os::Keyring::is_available()) {
        return keyring_.read(name);
    }
    return ErrorInfo(ErrorCode::other, "this sign-in is kept in the desktop's keyring, which is not running")
        .with_detail("reason", "keyring");
}

Result<void> SecretStore::write_secret(Uid uid, const std::string& secret) const
{
    const auto name = secret_name(uid);
    if (!keyring_in_use()) {
        return files_.write(name, secret);
    }
    TRY(keyring_.write(name, secret));
    TRY(files_.note_kept_in_keyring(name, true));
    (void)files_.remove(name);
    return {};
}

Result<bool> SecretStore::delete_secret(Uid uid) const
{
    const auto name = secret_name(uid);
    bool existed = TRY(files_.remove(name));
    if (keyring_in_use() || (files_.kept_in_keyring(name) && os::Keyring::is_available())) {
        // The keyring's removal comes before `|| existed`, so it runs even when a file was already
        // removed.
        existed = TRY(keyring_.remove(name)) || existed;
    }
    TRY(files_.note_kept_in_keyring(name, false));
    return existed;
}

Result<std::size_t> SecretStore::purge_secrets() const
{
    if (!os::Keyring::is_available()) {
        return 0;
    }
    const auto names = TRY(keyring_.names());
    std::size_t removed = 0;
    for (const auto& name : names) {
        // Both ends of the name must fit, which spares the entries of other data folders. A
        // removal that fails ends the purge with its error.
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
