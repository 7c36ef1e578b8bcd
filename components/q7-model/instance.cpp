#include "q7-model/instance.hpp"

#include "q7-base/overloaded.hpp"
#include "q7-base/text.hpp"
#include "q7-model/debug_escape.hpp"

#include <fmt/core.h>

namespace q7 {

Instance new_instance(std::string id, std::string name, std::string mc)
{
    return {.id = std::move(id), .name = std::move(name), .mc = std::move(mc), .created = now()};
}

std::string debug_text(LoaderKind loader)
{
    switch (loader) {
    case LoaderKind::neoforge:
        return "NeoForge";
    case LoaderKind::legacyfabric:
        return "LegacyFabric";
    default:
        return text::capitalized(enum_name(loader));
    }
}

std::string debug_text(ContentSource source)
{
    return text::capitalized(enum_name(source));
}

std::string debug_text(const JavaChoice& java)
{
    const Overloaded spell{
        [](const JavaAuto&) { return std::string("Auto"); },
        [](const JavaMajor& major) { return fmt::format("Major({})", major.value); },
        [](const JavaPath& path) { return fmt::format("Path({})", debug_quote(path.value.native())); },
        [](const JavaVendor& vendor) { return fmt::format("Vendor({})", debug_quote(vendor.value)); },
    };
    return std::visit(spell, java);
}

} // namespace q7
