/*
 * Builds the text of TypeScript type declarations, one for each unqualified name. declare() stores
 * a definition under its name, and declarations() prints the map, whose order sorts the output.
 */
#include "q7-base/schema.hpp"

#include "q7-base/panic.hpp"

#include <fmt/format.h>

namespace q7::json {

std::string Schema::declare(std::string_view name, const void* identity, const std::function<std::string()>& definition)
{
    auto unqualified = std::string(name.substr(name.rfind(':') + 1));
    const auto [entry, is_new] = declared_.try_emplace(unqualified, Declared{identity, {}});
    // The entry exists before definition() runs, so a type that mentions itself finds its name
    // instead of recursing for ever. Nested insertions leave `entry` valid in a std::map.
    if (is_new) {
        entry->second.definition = definition();
    } else if (entry->second.identity != identity) {
        throw Bug(fmt::format("two types named {} reach the front end: rename one", unqualified));
    }
    return unqualified;
}

std::string Schema::declarations() const
{
    std::string out;
    for (const auto& [name, declared] : declared_) {
        out += fmt::format("export type {} = {};\n\n", name, declared.definition);
    }
    return out;
}

std::string Schema::one_of(std::span<const std::string> texts)
{
    return fmt::format("\"{}\"", fmt::join(texts, "\" | \""));
}

} // namespace q7::json
