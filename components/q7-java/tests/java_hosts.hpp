#pragma once

#include "q7-java/select.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"
#include "tests/support/http_server.hpp"

#include <gtest/gtest.h>

namespace q7::java {

inline constexpr Target linux_x64{Os::linux, Arch::x64};

/// Runs a tool of this machine in `dir`, and gives what it printed.
std::string run_tool(const fs::path& dir, const std::string& program, std::vector<std::string> args);

/// A data folder, and a server that plays Mojang, Adoptium and the vendors.
class JavaHosts : public testing::Test {
protected:
    JavaHosts();

    /// Entries of Mojang's file list, with their downloads served.
    json::Value raw_file(const std::string& content, bool executable = false);
    json::Value lzma_file(const std::string& content, bool executable = false);
    static json::Value link(std::string target);
    static std::string route_of(const std::string& content);

    /// Makes `files` the component "gamma", a Java 17 for Linux.
    void publish_mojang(json::Object files);
    /// The same for Adoptium's only build of Java 17.
    void publish_adoptium(const std::string& tar_gz, const std::string& image = "jre");

    /// A package whose top folder holds `file`.
    std::string package_with(const std::string& file, const std::string& content);

    Result<InstalledJava> install(std::uint32_t major = 17, Target target = linux_x64);
    fs::path runtime(const std::string& name = "gamma") const { return paths.java_dir() / name; }

    test::TempDir scratch;
    test::HttpServer server;
    DataPaths paths{scratch / "dữ liệu"};
    store::FileIndex index{paths};
    JavaContext context;

private:
    json::Value download(const std::string& content);
};

} // namespace q7::java
