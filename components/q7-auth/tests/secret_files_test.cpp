/*
 * Checks that sealed files open only where and as they were written, and that a secret in an
 * absent keyring is reported as such. The SecretFiles tests damage the folder on purpose, then
 * look at the error and at what is left on disk. The SecretStore test points the session bus at a
 * path that does not exist, which forces the file backend.
 */
#include "q7-auth/secrets/secret_files.hpp"
#include "q7-auth/secrets/secret_store.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

namespace q7::auth {
namespace {

using test::must;

struct SecretFilesTest : testing::Test {
    test::TempDir dir;
    SecretFiles secrets{dir.path()};
    const std::string name = "q7id:1@ab";
    // The file that belongs to `name`: the colon and the at sign become underscores.
    const fs::path file = dir / "q7id_1_ab.q7s";
};

TEST_F(SecretFilesTest, ASecretIsSealedAndPrivate)
{
    EXPECT_EQ(must(secrets.read(name)), std::nullopt);
    EXPECT_FALSE(must(secrets.remove(name)));
    // Not even a salt is made, because read() returns before it asks for the key when there is no
    // file.
    EXPECT_TRUE(test::files_below(dir.path()).empty());

    // An empty secret must come back as an empty text, not as a missing one.
    for (const std::string secret : {"", "a refresh token"}) {
        must(secrets.write(name, secret));
        EXPECT_EQ(must(secrets.read(name)), secret);
        // A nonce of 12 bytes and a tag of 16 are added, so the 15 characters of the second secret
        // take 43 bytes.
        EXPECT_EQ(fs::file_size(file), secret.size() + 28);
    }
    EXPECT_FALSE(test::read(file).contains("refresh"));
    for (const auto& path : {file, dir / ".salt"}) {
        EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_TRUE(must(secrets.remove(name)));
}

TEST_F(SecretFilesTest, WhatWasTamperedWithDoesNotOpen)
{
    must(secrets.write(name, "token"));
    const auto sealed = test::read(file);

    // The bytes are intact, but they were sealed together with the name "q7id:1@ab", so the tag
    // does not fit here.
    test::write(dir / "q7id_2_ab.q7s", sealed);
    EXPECT_FAILS(secrets.read("q7id:2@ab"), ErrorCode::parse, "can't be read on this machine | reason=secretDamaged");
    // One byte less than nonce and tag need.
    test::write(file, sealed.substr(0, 27));
    EXPECT_FAILS(secrets.read(name), ErrorCode::parse, "secret file is damaged | reason=secretDamaged");
    test::write(file, sealed);
    // A salt of the wrong length is replaced by a new one, so the key changes and the intact file
    // no longer opens.
    test::write(dir / ".salt", "short");
    EXPECT_FAILS(secrets.read(name), ErrorCode::parse, "secretDamaged");
}

TEST_F(SecretFilesTest, ASaltThatCannotBeReadIsNotReplaced)
{
    // A link to itself fails to open with an error other than "not found". It must not pass for a
    // missing salt, which would be made anew.
    fs::create_symlink(".salt", dir / ".salt");
    EXPECT_FAILS(secrets.write(name, "token"), ErrorCode::io);
    EXPECT_TRUE(fs::is_symlink(dir / ".salt"));
}

TEST(SecretStore, ASecretInAKeyringThatIsAwayIsNotMissing)
{
    const test::TempDir home;
    // A session with no bus, and so no keyring, on any desktop.
    const test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home / "no-bus").native());
    const SecretStore store(home.path());
    must(store.write_secret(7, "token"));
    EXPECT_EQ(store.fallback_note(), "noKeyring");
    EXPECT_EQ(must(store.read_secret(7)), "token");

    // As a start with the keyring leaves it.
    const auto sealed = test::files_below(home / "secure");
    ASSERT_TRUE(sealed.back().starts_with("q7id_7_") && sealed.back().ends_with(".q7s"));
    const auto file = home / "secure" / sealed.back();
    fs::remove(file);
    test::write(fs::path(file).replace_extension("keyring"), "");
    EXPECT_FAILS(store.read_secret(7), ErrorCode::other, "reason=keyring");

    EXPECT_FALSE(must(store.delete_secret(7)));
    // Deleting also cleared the note, so the secret now counts as missing instead of out of reach.
    EXPECT_EQ(must(store.read_secret(7)), std::nullopt);
}

} // namespace
} // namespace q7::auth
