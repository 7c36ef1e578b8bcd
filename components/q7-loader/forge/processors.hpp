#pragma once

// Processors are the small Java programs with which an installer patches and remaps the game's jar.

#include "q7-base/record.hpp"

#include <stop_token>

namespace q7::loader {

struct Processor {
    /// This and `classpath` are Maven coordinates.
    std::string jar;
    std::vector<std::string> classpath;
    std::vector<std::string> args;
    /// The files it makes, each with its SHA-1. One that names none is always run.
    std::optional<std::map<std::string, std::string>> outputs;
    /// None means all.
    std::optional<std::vector<std::string>> sides;
};
Q7_RECORD(Processor, jar, (classpath, defaulted), (args, defaulted), outputs, sides);

std::vector<Processor> client_processors(std::vector<Processor> processors);

using Variables = std::map<std::string, std::string, std::less<>>;

Result<fs::path> library_file(const fs::path& libraries_dir, std::string_view coordinate);

/// A value is a literal between apostrophes, a library's coordinate between square brackets, or else a text in which
/// each "{NAME}" stands for a variable.
Result<std::string> resolve_processor_value(std::string_view value, const Variables& variables,
                                            const fs::path& libraries_dir);

struct ProcessorSetting {
    fs::path java;
    fs::path libraries_dir;
    /// Their working folder, which also takes their logs.
    fs::path work_dir;
    Variables variables;
    std::stop_token stop{};
    /// For each of them.
    Duration time_limit = 20min;
};

struct ProcessorCounts {
    std::uint32_t run = 0;
    std::uint32_t skipped = 0;
};

/// Runs them in order, but for those whose outputs are intact, and stops at the first that fails.
Result<ProcessorCounts> run_processors(std::span<const Processor> processors, const ProcessorSetting& setting);

} // namespace q7::loader
