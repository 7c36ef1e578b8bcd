/*
 * Turns the processors of an install profile into Java commands and runs them one after another.
 * Each declared output is resolved to a path and a digest; if all of them match, the processor is
 * skipped, otherwise it runs and its outputs are checked again. Arguments, outputs and digests go
 * through the same resolver, which knows literals, library coordinates and variables. Each run
 * logs to a file in the working folder, and the end of that log goes into the error when a program
 * exits with a failure.
 */
#include "q7-loader/forge/processors.hpp"

#include "q7-base/text.hpp"
#include "q7-loader/forge/jar.hpp"
#include "q7-meta/classpath.hpp"
#include "q7-meta/maven.hpp"
#include "q7-net/file_sha1.hpp"
#include "q7-os/failure.hpp"
#include "q7-os/files.hpp"
#include "q7-os/process.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::loader {
namespace {

// Both limits apply to the excerpt in an error: at most this many lines, taken from at most
// `max_tail_size` bytes at the log's end.
constexpr std::size_t tail_lines = 15;
constexpr std::uint64_t max_tail_size = 64 * KiB;

std::optional<std::string_view> enclosed(std::string_view value, std::string_view open, std::string_view close)
{
    // The closing mark is looked for only in what follows the opening one, so a single apostrophe
    // doesn't count as both. Two in a row enclose an empty text.
    const auto rest = text::strip_prefix(value, open);
    return rest ? text::strip_suffix(*rest, close) : std::nullopt;
}

Result<std::string> fill_in_variables(std::string_view value, const Variables& variables)
{
    std::string filled;
    auto rest = value;
    while (const auto opened = text::split_once(rest, "{")) {
        const auto closed = text::split_once(opened->second, "}");
        if (!closed) {
            return ErrorInfo(ErrorCode::parse, "missing '}' in a processor argument").with_detail("arg", value);
        }
        const auto variable = variables.find(closed->first);
        if (variable == variables.end()) {
            return ErrorInfo(ErrorCode::parse, "unknown processor variable")
                .with_detail("key", closed->first)
                .with_detail("arg", value);
        }
        // With ROOT as "/data", "{ROOT}/x.jar" becomes "/data/x.jar". Only the rest of the
        // original value is searched further, so braces within an inserted value stay as they are.
        filled.append(opened->first).append(variable->second);
        rest = closed->second;
    }
    return filled.append(rest);
}

struct Output {
    fs::path file;
    std::string sha1;
};

Result<std::vector<Output>> outputs_of(const Processor& processor, const ProcessorSetting& setting)
{
    std::vector<Output> outputs;
    if (processor.outputs) {
        for (const auto& [file, sha1] : *processor.outputs) {
            auto& output = outputs.emplace_back();
            // The digest is resolved just like the path, as a profile may give it as a literal in
            // apostrophes or as a variable.
            output.file = TRY(resolve_processor_value(file, setting.variables, setting.libraries_dir));
            output.sha1 = TRY(resolve_processor_value(sha1, setting.variables, setting.libraries_dir));
        }
    }
    return outputs;
}

Result<void> check_outputs(const Processor& processor, std::span<const Output> outputs)
{
    for (const auto& [file, expected] : outputs) {
        // A missing file yields no digest and so counts as a mismatch. This lets run_processors
        // use the same check before a run, to see whether there is work to do, and after it, to
        // verify the result.
        if (const auto actual = net::file_sha1(file); actual != expected) {
            return ErrorInfo(ErrorCode::hash_mismatch, "processor output has the wrong SHA1")
                .with_detail("path", file)
                .with_detail("expected", expected)
                .with_detail("actual", actual.value_or(""))
                .with_detail("jar", processor.jar);
        }
    }
    return {};
}

Result<os::Command> command_for(const Processor& processor, const Jar& jar, const std::string& main_class,
                                const ProcessorSetting& setting)
{
    // The processor's own jar leads the classpath, so its classes are found before those of the
    // libraries.
    std::vector jars{jar.path()};
    for (const auto& coordinate : processor.classpath) {
        jars.push_back(TRY(library_file(setting.libraries_dir, coordinate)));
    }
    const auto classpath = TRY(meta::join_classpath(jars, host_platform().os));

    os::Command command{.program = setting.java, .args = {"-cp", classpath, main_class}, .dir = setting.work_dir};
    // These must follow the main class: Java takes what stands before it as its own options, and
    // what stands after it as the program's arguments.
    for (const auto& argument : processor.args) {
        command.args.push_back(TRY(resolve_processor_value(argument, setting.variables, setting.libraries_dir)));
    }
    return os::with_java_locale(std::move(command));
}

std::string tail_of(const fs::path& log)
{
    // Reading a fixed number of bytes from the end may begin in the middle of a character, so the
    // text is made valid UTF-8 before it is split.
    const auto end = text::to_valid_utf8(os::read_file_tail(log, max_tail_size).value_or(""));
    const auto lines = text::lines(end);
    // Asking a span for more elements than it has is undefined, hence the minimum for short logs.
    // An empty or unreadable log gives an empty excerpt.
    return text::join(std::span(lines).last(std::min(lines.size(), tail_lines)), " ⏎ ");
}

/// Why a processor gave no exit code.
ErrorInfo explain(const ErrorInfo& error, const Processor& processor, const fs::path& log)
{
    // The 20 minutes in the message are the default `time_limit` of ProcessorSetting, so the two
    // have to change together.
    if (os::failed_with(error, std::errc::timed_out)) {
        return ErrorInfo(ErrorCode::process, "a processor ran longer than 20 minutes")
            .with_detail("jar", processor.jar)
            .with_detail("log", log);
    }
    // A cancelled run keeps its original error, so that callers can still tell it from a processor
    // that failed. Errors of other kinds pass unchanged as well.
    if (error.code != ErrorCode::process || os::failed_with(error, std::errc::operation_canceled)) {
        return error;
    }
    return ErrorInfo(ErrorCode::process, "can't run a processor: " + error.message).with_detail("jar", processor.jar);
}

Result<void> run_processor(const Processor& processor, const ProcessorSetting& setting, const fs::path& log)
{
    auto jar = TRY(Jar::open(TRY(library_file(setting.libraries_dir, processor.jar))));
    const auto main_class = TRY(jar.main_class());
    const auto command = TRY(command_for(processor, jar, main_class, setting));

    const auto exit_code = os::run_logged(command, log, os::Wait::at_most(setting.time_limit, setting.stop));
    // No exit code means that the program didn't start or didn't finish, while a code other than 0
    // means that it ran and reported failure. Only the second case quotes the log.
    if (!exit_code) {
        return explain(exit_code.error(), processor, log);
    }
    if (*exit_code != 0) {
        return ErrorInfo(ErrorCode::process, "a processor failed")
            .with_detail("jar", processor.jar)
            .with_detail("main", main_class)
            .with_detail("exit", fmt::format("Some({})", *exit_code))
            .with_detail("log", log)
            .with_detail("tail", tail_of(log));
    }
    return {};
}

} // namespace

std::vector<Processor> client_processors(std::vector<Processor> processors)
{
    std::erase_if(processors, [](const Processor& processor) {
        // A processor without `sides` is kept. One with only "server" is dropped, and so is one
        // whose list is present but empty.
        return processor.sides && std::ranges::count(*processor.sides, "client") == 0;
    });
    return processors;
}

Result<fs::path> library_file(const fs::path& libraries_dir, std::string_view coordinate)
{
    return libraries_dir / TRY(meta::maven_path(coordinate));
}

Result<std::string> resolve_processor_value(std::string_view value, const Variables& variables,
                                            const fs::path& libraries_dir)
{
    // Literals are tried first, so brackets and braces between apostrophes are left alone: "'{A}'"
    // gives "{A}" and needs no variable A.
    if (const auto literal = enclosed(value, "'", "'")) {
        return std::string(*literal);
    }
    // Empty brackets name no library and fall through, which leaves "[]" as plain text.
    if (const auto coordinate = enclosed(value, "[", "]"); coordinate && !coordinate->empty()) {
        return TRY(library_file(libraries_dir, *coordinate)).string();
    }
    return fill_in_variables(value, variables);
}

Result<ProcessorCounts> run_processors(std::span<const Processor> processors, const ProcessorSetting& setting)
{
    ProcessorCounts counts;
    for (const auto& processor : processors) {
        const auto outputs = TRY(outputs_of(processor, setting));
        // A failed check is no error here; it only means that the processor has to run. A
        // processor without outputs must be excluded explicitly, because checking an empty list
        // succeeds.
        if (!outputs.empty() && check_outputs(processor, outputs)) {
            ++counts.skipped;
            continue;
        }
        // The sum is the processor's position in the list, counted from 0. The third one logs to
        // "processor-2.log" whether or not the first two were skipped.
        const auto log = setting.work_dir / fmt::format("processor-{}.log", counts.run + counts.skipped);
        TRY(run_processor(processor, setting, log));
        // An exit code of 0 is not enough: the declared files must also have the expected digests
        // before the run is counted.
        TRY(check_outputs(processor, outputs));
        ++counts.run;
    }
    return counts;
}

} // namespace q7::loader
