/*
 * Checks an update package against a minisign signature, and compares the signed comment with a
 * version. verify_minisign takes key and signature apart, verifies the package and then the
 * comment, and returns the comment only if both hold. signed_for is meant for that returned
 * comment: it checks no signature itself, so text from elsewhere would prove nothing. OpenSSL does
 * the Ed25519 and BLAKE2b-512 work.
 */
#include "app/updater/signature.hpp"

#include "app/updater/updater.hpp"
#include "q7-base/encoding.hpp"
#include "q7-base/text.hpp"
#include "q7-os/file.hpp"
#include "q7-os/files.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <memory>
#include <ranges>
#include <vector>

namespace q7::app {
namespace {

constexpr std::size_t key_id_size = 8;
constexpr std::size_t public_key_size = 32;
constexpr std::size_t signature_size = 64;
constexpr std::string_view trusted_prefix = "trusted comment: ";

ErrorInfo bad_signature(std::string text)
{
    return ErrorInfo(ErrorCode::hash_mismatch, std::move(text));
}

// Blank lines are dropped, so positions in the result count only lines with text. The views point
// into the given text, which must outlive them.
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (const auto line : std::views::split(text, '\n')) {
        const auto trimmed = text::trim(std::string_view(line));
        if (!trimmed.empty()) {
            lines.push_back(trimmed);
        }
    }
    return lines;
}

// No digest is named, because Ed25519 hashes the message itself and takes it in one call. The
// results are compared with 1 because OpenSSL reports errors with other values than a plain
// mismatch; both count as invalid here.
bool ed25519_valid(std::string_view public_key, std::string_view signature, std::string_view message)
{
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(public_key.data()), public_key.size()),
        EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    return key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

/// Read piece by piece, so that a package is never held whole for it.
Result<std::string> blake2b512_of_file(const fs::path& path)
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_blake2b512(), nullptr) != 1) {
        return ErrorInfo(ErrorCode::other, "BLAKE2b-512 is not available");
    }
    auto file = TRY(os::File::open(path));
    TRY(file.read_to([&](std::string_view piece) -> Result<void> {
        EVP_DigestUpdate(context.get(), piece.data(), piece.size());
        return {};
    }));
    // The digest is returned as raw bytes, not as hex, since those bytes are what the signature
    // covers.
    std::string digest(EVP_MAX_MD_SIZE, '\0');
    unsigned size = 0;
    EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char*>(digest.data()), &size);
    digest.resize(size);
    return digest;
}

/// The signature file's four lines, also when the whole file came in Base64.
std::vector<std::string_view> signature_lines(std::string_view signature, std::string& decoded)
{
    auto lines = lines_of(signature);
    // A single line is taken as Base64 of the whole file. If it does not decode, no lines remain
    // and the caller's count refuses it. The caller owns decoded because the returned views point
    // into it.
    if (lines.size() == 1) {
        decoded = from_base64(lines.front()).value_or("");
        lines = lines_of(decoded);
    }
    return lines;
}

/// Whether what follows the version in a package's name is only its platform ("-linux-x86_64") and the type of a
/// release's file (none for the bare executable, ".AppImage", ".tar.gz"): a pre-release tag ("-rc.1", ".rc1") or a
/// further number (".1") would make it another version.
bool names_no_version(std::string_view rest)
{
    static constexpr std::array<std::string_view, 5> platform_words{"linux", "x86_64", "i686", "aarch64", "armv7l"};
    static constexpr std::array<std::string_view, 3> release_file_types{"", ".AppImage", ".tar.gz"};
    while (rest.starts_with('-')) {
        // For "-linux-x86_64.tar.gz" the words are "linux" and "x86_64", which leaves ".tar.gz"
        // and passes. For "-rc.1" the word is "rc", which is refused. If no separator follows, the
        // count is huge and the word runs to the end.
        const auto word = rest.substr(1, rest.find_first_of("-.", 1) - 1);
        if (std::ranges::find(platform_words, word) == platform_words.end()) {
            return false;
        }
        rest.remove_prefix(1 + word.size());
    }
    return std::ranges::find(release_file_types, rest) != release_file_types.end();
}

} // namespace

Result<std::string> verify_minisign(const fs::path& file, std::string_view signature, std::string_view public_key)
{
    const auto key_lines = lines_of(public_key);
    // The last line holds the key, so a comment line above it may be present or not.
    const auto key = key_lines.empty() ? std::nullopt : from_base64(key_lines.back());
    // The decoded key is 42 bytes: the two letters, 8 bytes of key id and 32 of the key itself.
    // The length test also keeps the substr calls below in range.
    if (!key || key->size() != 2 + key_id_size + public_key_size || !key->starts_with("Ed")) {
        return bad_signature("this build has no usable key to check updates with");
    }
    const auto key_id = std::string_view(*key).substr(2, key_id_size);
    const auto key_bytes = std::string_view(*key).substr(2 + key_id_size);

    std::string decoded;
    const auto lines = signature_lines(signature, decoded);
    // The first line is an untrusted comment and is not looked at. The second holds the package's
    // signature, the third the trusted comment, and the fourth the signature over that comment.
    if (lines.size() != 4 || !lines[2].starts_with(trusted_prefix)) {
        return bad_signature("the update's signature is not a minisign signature");
    }
    const auto sig = from_base64(lines[1]);
    const auto global = from_base64(lines[3]);
    if (!sig || sig->size() != 2 + key_id_size + signature_size || !global || global->size() != signature_size) {
        return bad_signature("the update's signature is not a minisign signature");
    }
    // Case matters: "ED" means that the signature covers the BLAKE2b-512 digest of the file, "Ed"
    // that it covers the file's own bytes.
    const auto algorithm = std::string_view(*sig).substr(0, 2);
    if (algorithm != "Ed" && algorithm != "ED") {
        return bad_signature("the update's signature uses an unknown algorithm");
    }
    // The id only serves a clearer message; the proof is the signature check below.
    if (std::string_view(*sig).substr(2, key_id_size) != key_id) {
        return bad_signature("the update was signed with another key");
    }
    const auto sig_bytes = std::string_view(*sig).substr(2 + key_id_size);
    // The older kind signs the data itself, which the check then needs whole.
    const auto message = TRY(algorithm == "ED" ? blake2b512_of_file(file) : os::read_file(file));
    if (!ed25519_valid(key_bytes, sig_bytes, message)) {
        return bad_signature("the update does not match its signature");
    }
    const auto comment = lines[2].substr(trusted_prefix.size());
    // This signature covers the first signature's 64 bytes followed by the comment without its
    // prefix, which ties the comment to this very package.
    if (!ed25519_valid(key_bytes, *global, std::string(sig_bytes) + std::string(comment))) {
        return bad_signature("the update's trusted comment does not match its signature");
    }
    return std::string(comment);
}

bool signed_for(std::string_view comment, std::string_view version)
{
    // Two versions count as the same when neither is newer than the other, so their spelling may
    // differ.
    const auto same = [&](std::string_view named) {
        return !is_newer_version(named, version) && !is_newer_version(version, named);
    };
    std::optional<std::string_view> file_name;
    // A version field decides at once, even if a file field came before it. Of several file fields
    // the last one counts.
    for (const auto field : text::split_any(comment, " \t")) {
        if (const auto named = text::strip_prefix(field, "version:")) {
            return same(*named);
        }
        if (const auto named = text::strip_prefix(field, "file:korvane-launcher-")) {
            file_name = *named;
        }
    }
    return !file_name || (file_name->starts_with(version) && names_no_version(file_name->substr(version.size())));
}

} // namespace q7::app
