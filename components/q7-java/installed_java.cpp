/*
 * Builds the record of an installed Java and answers small questions about it: word size, major
 * version and where the executable is.
 */
#include "q7-java/installed_java.hpp"

#include "q7-base/text.hpp"

namespace q7::java {

bool InstalledJava::is_32_bit() const
{
    // An architecture text that matches neither name counts as not 32-bit.
    return arch == enum_name(Arch::x86) || arch == enum_name(Arch::arm32);
}

std::optional<std::uint32_t> java_major_of(std::string_view version)
{
    version = text::trim(version);
    version = text::strip_prefix(version, "1.").value_or(version);
    // "1.8.0_202" arrives here as "8.0_202" and is cut at the dot; "8u202" is cut at the "u".
    return text::to_number<std::uint32_t>(version.substr(0, version.find_first_not_of("0123456789")));
}

fs::path java_executable(const fs::path& home, Os os)
{
    return home / "bin" / (os == Os::windows ? "java.exe" : "java");
}

InstalledJava installed_at(const fs::path& home, Target target, JavaSource source, std::string name,
                           std::string version, std::uint32_t major)
{
    return {
        .name = std::move(name),
        .home = home,
        .java = java_executable(home, target.os),
        .version = std::move(version),
        .arch = std::string(enum_name(target.arch)),
        .major = major,
        .source = source,
    };
}

} // namespace q7::java
