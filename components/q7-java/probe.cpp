/*
 * Runs a Java executable twice and reads what it prints: first the quoted version, without which
 * the probe fails, then the architecture, which may stay empty. Each run gets the whole time
 * limit, so a probe can take about twice as long as the limit says.
 */
#include "q7-java/probe.hpp"

#include "q7-base/regex.hpp"
#include "q7-base/text.hpp"
#include "q7-os/files.hpp"
#include "q7-os/process.hpp"

namespace q7::java {

namespace {

Result<std::string> output_of(const os::Command& command, const os::Wait& wait)
{
    const auto finished = os::run(os::with_java_locale(command), wait);
    if (!finished) {
        return ErrorInfo(ErrorCode::process, "can't run java: " + finished.error().message)
            .with_detail("path", command.program);
    }
    // Java prints its version banner to standard error, so that stream must be read as well as
    // standard output.
    return text::to_valid_utf8(finished->err) + text::to_valid_utf8(finished->out);
}

std::string architecture_in(std::string_view properties)
{
    for (const auto line : text::lines(properties)) {
        if (const auto value = text::strip_prefix(text::trim(line), "os.arch = ")) {
            const auto reported = text::trim(*value);
            // A known architecture takes the enum's spelling, and an unknown one stays as Java
            // reported it.
            const auto known = parse_arch(reported);
            return std::string(known ? enum_name(*known) : reported);
        }
    }
    return {};
}

} // namespace

Result<InstalledJava> probe_java(const fs::path& path, const std::stop_token& stop, Duration limit)
{
    // From a banner with openjdk version "17.0.9" the group holds 17.0.9, without the quotes.
    static const Regex quoted_version(R"re(version "([^"]+)")re");
    const auto banner = TRY(output_of({path, {"-version"}}, os::Wait::at_most(limit, stop)));
    const auto found = quoted_version.search(banner);
    if (!found) {
        return ErrorInfo(ErrorCode::parse, "can't read the version from java -version")
            .with_detail("path", path)
            .with_detail("output", text::trim(banner));
    }
    const auto version = (*found)[1];
    const auto major = java_major_of(version);
    if (!major) {
        return ErrorInfo(ErrorCode::parse, "unknown java version").with_detail("version", version);
    }
    // Has no TRY on purpose of the result: if this run fails, the architecture is left empty and
    // the Java, whose version is known by now, is still accepted.
    const auto properties =
        output_of({path, {"-XshowSettings:properties", "-version"}}, os::Wait::at_most(limit, stop));
    // A bare name such as "java" has no parent path and is kept, since an absolute form would tie
    // it to the current folder.
    return InstalledJava{
        .name = "system",
        .home = path,
        // The game starts in a folder of its own, where a relative path would name something else.
        .java = path.has_parent_path() ? os::absolute_path(path) : path,
        .version = std::string(version),
        .arch = architecture_in(properties.value_or("")),
        .major = *major,
        .source = JavaSource::system,
    };
}

} // namespace q7::java
