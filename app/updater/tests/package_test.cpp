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

TEST_F(UpdatePackage, RefusesAReplyLargerThanAnyReleaseAndLeavesNothing)
{
    test::write(executable, "old");
    server.reply("/package", {.body = std::string(5001, 'x')});
    EXPECT_FAILS(download_package(http, server.url("/package"), executable, progress, 5000), ErrorCode::size_mismatch,
                 "larger than any release");
    EXPECT_THAT(beside(), testing::IsEmpty());
    server.reply("/package", {.status = 503});
    EXPECT_FAILS(download_package(http, server.url("/package"), executable, progress), ErrorCode::http, "503");
    EXPECT_THAT(beside(), testing::IsEmpty());
}

} // namespace
} // namespace q7::app
