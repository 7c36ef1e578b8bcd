/*
 * Turns the arguments of a version document into a flat list of strings for one platform, and
 * reads and writes their JSON. An argument is a bare string or a `Conditional`, whose value is one
 * string or a list. `evaluate_arguments` filters by rules and takes the strings from
 * `argument_texts`, so no caller has to tell these shapes apart.
 */
#include "q7-meta/arguments.hpp"

namespace q7::meta {

std::span<const std::string> argument_texts(const Argument& argument)
{
    // The span points into `argument` and copies nothing, so it must not outlive it.
    if (const auto* plain = std::get_if<std::string>(&argument)) {
        return {plain, 1};
    }
    const auto& value = std::get<Conditional>(argument).value;
    if (const auto* single = std::get_if<std::string>(&value)) {
        return {single, 1};
    }
    return std::get<std::vector<std::string>>(value);
}

std::vector<std::string> evaluate_arguments(std::span<const Argument> arguments, const Platform& platform)
{
    std::vector<std::string> allowed;
    for (const auto& argument : arguments) {
        const auto* conditional = std::get_if<Conditional>(&argument);
        // A bare string has no rules and passes. The strings of a list stand or fall together.
        if (!conditional || rules_allow(conditional->rules, platform)) {
            const auto texts = argument_texts(argument);
            allowed.insert(allowed.end(), texts.begin(), texts.end());
        }
    }
    return allowed;
}

} // namespace q7::meta

namespace q7::json {

Result<void> Codec<meta::Argument>::read(const Value& json, meta::Argument& out)
{
    if (const auto plain = json.text()) {
        // JSON text is tried first; anything else must read as a `Conditional`, whose own error
        // gives way to a general one.
        out = std::string(*plain);
    } else if (!Codec<meta::Conditional>::read(json, out.emplace<meta::Conditional>())) {
        return json::read_error(json, "data did not match any variant of untagged enum Argument");
    }
    return {};
}

void Codec<meta::Argument>::write(Writer& writer, const meta::Argument& argument)
{
    std::visit([&]<class Held>(const Held& held) { Codec<Held>::write(writer, held); }, argument);
}

std::string Codec<meta::Argument>::typescript(Schema& schema)
{
    return "string | " + Codec<meta::Conditional>::typescript(schema);
}

} // namespace q7::json
