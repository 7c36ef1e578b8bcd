#include "app/updater/package.hpp"
#include "q7-os/files.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"
#include "tests/support/http_server.hpp"

#include <gmock/gmock.h>

namespace q7::app {
namespace {

class UpdatePackage : public testing::Test {
protected:
    /// What the folder of the executable holds besides it.
    std::vector<std::string> beside() const
    {
        std::vector<std::string> names;
        for (const auto& entry : test::must(os::list_dir(folder.path()))) {
            if (entry.name != "korvane-launcher") {
                names.push_back(entry.name);
            }
        }
        return names;
    }

    test::TempDir folder;
    fs::path executable = folder / "korvane-launcher";
    test::HttpServer server;
    net::HttpClient http;
    std::vector<std::uint64_t> received;
    ProgressReporter progress{
        1, [this](const Progress& report) { received.push_back(std::get<BytesProgress>(report).done); }};
};

TEST_F(UpdatePackage, ArrivesInAPartFileBesideTheExecutable)
{
    test::write(executable, "old");
    server.reply("/package", {.body = std::string(5000, 'x'), .delivery = test::HttpReply::Delivery::slow});
    auto part = test::must(download_package(http, server.url("/package"), executable, progress, 5000));
    EXPECT_EQ(part.path().parent_path(), folder.path());
    EXPECT_EQ(test::read(part.path()), std::string(5000, 'x'));
    EXPECT_EQ(test::read(executable), "old");
    EXPECT_GT(received.size(), 1U);
    EXPECT_EQ(received.back(), 5000U);
}

TEST_F(UpdatePackage, LeavesNothingOfAReplyTooLargeFailedOrOffHttps)
{
    test::write(executable, "old");
    server.reply("/package", {.body = std::string(5001, 'x')});
    EXPECT_FAILS(download_package(http, server.url("/package"), executable, progress, 5000), ErrorCode::size_mismatch,
                 "larger than any release");
    EXPECT_THAT(beside(), testing::IsEmpty());
    server.reply("/package", {.status = 503});
    EXPECT_FAILS(download_package(http, server.url("/package"), executable, progress), ErrorCode::http, "503");
    EXPECT_THAT(beside(), testing::IsEmpty());
    // A redirect that leaves https is not followed: this server speaks plain http.
    server.serve("/plain", "package");
    server.reply("/package", {.status = 302, .headers = {{"Location", server.url("/plain")}}});
    EXPECT_FAILS(download_package(http, server.url("/package"), executable, progress), ErrorCode::http, "302");
    EXPECT_EQ(server.count("/plain"), 0U);
    EXPECT_THAT(beside(), testing::IsEmpty());
}

TEST_F(UpdatePackage, ItsManifestComesByNoRedirectOffHttps)
{
    server.serve("/plain/latest.json", R"({"version": "99.0.0"})");
    server.reply("/beta/latest.json", {.status = 302, .headers = {{"Location", server.url("/plain/latest.json")}}});
    EXPECT_FAILS(fetch_release_manifest(http, {server.url("/beta/latest.json")}), ErrorCode::http, "302");
    EXPECT_EQ(server.count("/plain/latest.json"), 0U);
}

/// The first bytes of a Linux executable: 64-bit or not, little-endian or not, its kind and its processor.
std::string elf_header(bool wide, bool little, std::uint16_t kind, std::uint16_t machine)
{
    std::string header = "\x7f"
                         "ELF";
    header += static_cast<char>(wide ? 2 : 1);
    header += static_cast<char>(little ? 1 : 2);
    header += '\x01';
    header.resize(16, '\0');
    for (const auto half : {kind, machine}) {
        const auto low = static_cast<char>(half & 0xff);
        const auto high = static_cast<char>(half >> 8);
        header += little ? low : high;
        header += little ? high : low;
    }
    header.resize(64, '\0');
    return header;
}

constexpr std::uint16_t shared_object = 3;
constexpr std::uint16_t relocatable = 1;

/// Of the build under test: its processor's number, another one's, and whether it is 64-bit.
struct Machines {
    std::uint16_t own;
    std::uint16_t other;
    bool wide;
};
constexpr Machines machines =
#if defined(__x86_64__)
    {62, 183, true};
#elif defined(__aarch64__)
    {183, 62, true};
#elif defined(__i386__)
    {3, 40, false};
#elif defined(__arm__)
    {40, 3, false};
#endif

TEST_F(UpdatePackage, RunsOnlyAsAnExecutableForThisBuildsProcessor)
{
    const std::pair<std::string, bool> cases[] = {
        {elf_header(machines.wide, true, shared_object, machines.own), true},
        {elf_header(machines.wide, true, 2, machines.own), true},
        {elf_header(machines.wide, true, shared_object, machines.other), false},
        {elf_header(!machines.wide, true, shared_object, machines.own), false},
        {elf_header(machines.wide, false, shared_object, machines.own), false},
        {elf_header(machines.wide, true, relocatable, machines.own), false},
        {elf_header(machines.wide, true, shared_object, machines.own).substr(0, 19), false},
        {"#!/bin/sh\necho hello\n", false},
        {"<html>Blocked by your network</html>", false},
    };
    for (const auto& [bytes, runs] : cases) {
        test::write(executable, bytes);
        const auto checked = check_runs_here(executable);
        EXPECT_EQ(checked.has_value(), runs) << testing::PrintToString(bytes);
        if (!checked) {
            EXPECT_EQ(checked.error().reason(), "updateInstall");
        }
    }
}

} // namespace
} // namespace q7::app
