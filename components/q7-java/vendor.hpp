#pragma once

#include "q7-java/java_context.hpp"
#include "q7-model/progress.hpp"

// The Java builds of named vendors, as our source service lists them.

namespace q7::java {

struct VendorItem {
    /// "adoptium", "zulu", "liberica", "microsoft", "corretto" or "graalvm".
    std::string vendor;
    std::string name;
    std::string license;
    std::uint32_t major = 0;
    /// "jre" or "jdk".
    std::string image;
    bool available = false;
    /// Why it is not available.
    std::optional<std::string> why;
    std::optional<std::string> version;
    std::optional<std::string> url;
    std::optional<std::string> sha256;
    std::optional<std::string> sha1;
    std::optional<std::uint64_t> size;
    std::optional<std::string> filename;
};
Q7_RECORD(VendorItem, vendor, (name, defaulted), (license, defaulted), (major, defaulted), (image, defaulted),
          (available, defaulted), why, version, url, sha256, sha1, size, filename);

/// What a player can choose from for this machine: each vendor's JRE, or its JDK where it has only that.
Result<std::vector<VendorItem>> list_vendor_java(const JavaContext& context, std::uint32_t major);

/// Installs the vendor's current build, unless it is the one that is there. The build must come from one of the
/// vendors' own hosts and have a checksum.
Result<InstalledJava> install_vendor_java(const JavaContext& context, std::string_view vendor, std::uint32_t major,
                                          Target target, const ProgressReporter& progress);

} // namespace q7::java
