#pragma once

// The command-line arguments of a version, as its document lists them.

#include "q7-meta/rules.hpp"

namespace q7::meta {

using StrOrVec = std::variant<std::string, std::vector<std::string>>;

struct Conditional {
    std::vector<Rule> rules;
    StrOrVec value;
};
Q7_RECORD(Conditional, (rules, defaulted), value);

using Argument = std::variant<std::string, Conditional>;

struct Arguments {
    std::vector<Argument> game;
    std::vector<Argument> jvm;
    /// The JVM flags that the game suggests to a player who has chosen none.
    std::vector<Argument> default_user_jvm;
};
Q7_RECORD_WITH(Arguments, (defaulted), game, jvm, (default_user_jvm, key("default-user-jvm"), omit_empty));

/// The texts of an argument, whatever its rules say.
std::span<const std::string> argument_texts(const Argument& argument);

/// The texts of those `arguments` that their rules allow, in order and with their placeholders still in them.
std::vector<std::string> evaluate_arguments(std::span<const Argument> arguments, const Platform& platform);

} // namespace q7::meta

template <>
struct q7::json::Codec<q7::meta::Argument> {
    static Result<void> read(const Value& json, meta::Argument& out);
    static void write(Writer& writer, const meta::Argument& argument);
    static std::string typescript(Schema& schema);
};
