#pragma once

#include "q7-archive/zip_writer.hpp"

namespace q7::test {

std::string zip_of(const std::vector<archive::ZipItem>& items);

/// A real processor, compiled once by this machine's JDK. Its first argument says what it does: "join" writes the files
/// that follow into the last one, "fail" prints 40 lines and exits with 1, and "hang" never ends.
struct ProcessorJars {
    std::string tool;
    /// Must be on the tool's class path.
    std::string helper;
};

const ProcessorJars& processor_jars();

} // namespace q7::test
