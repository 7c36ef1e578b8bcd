/*
 * Decides whether a command needs a different locale before it starts a JVM. The command's own
 * texts are tested first, and only a non-ASCII one leads to a look at the environment the child
 * would get. There each locale category is resolved to a name, and each name is tried against the
 * locales installed on the system.
 */
#include "q7-base/text.hpp"
#include "q7-os/process.hpp"

#include <langinfo.h>

#include <algorithm>
#include <clocale>

namespace q7::os {
namespace {

// Of `env` only the values count, not the names, and inherited variables are not looked at.
bool is_all_ascii(const Command& command)
{
    return text::is_ascii(command.program.native()) && text::is_ascii(command.dir.native()) &&
           std::ranges::all_of(command.args, text::is_ascii) &&
           std::ranges::all_of(command.env, text::is_ascii, &Environment::value_type::second);
}

std::string locale_name(const Environment& variables, std::string_view category)
{
    // The first variable that is set and not empty wins. With `LC_ALL` empty, `LC_CTYPE` unset and
    // `LANG=de_DE.UTF-8` the result is "de_DE.UTF-8".
    for (const std::string_view name : {std::string_view("LC_ALL"), category, std::string_view("LANG")}) {
        if (const auto found = variables.find(name); found != variables.end() && !found->second.empty()) {
            return found->second;
        }
    }
    return "C";
}

/// Nothing for a locale that is not installed.
std::optional<std::string> character_set_of(const std::string& name)
{
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, name.c_str(), nullptr);
    if (locale == nullptr) {
        return std::nullopt;
    }
    // The text belongs to the locale, so it is copied before `freelocale`.
    std::string character_set = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    return character_set;
}

/// The JVM sets all categories in one call, which leaves it in "C" when any one names a missing locale.
bool has_working_utf8_locale(const Environment& variables)
{
    const auto categories = {"LC_COLLATE",   "LC_MESSAGES",    "LC_MONETARY",      "LC_NUMERIC",
                             "LC_TIME",      "LC_PAPER",       "LC_NAME",          "LC_ADDRESS",
                             "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};
    const auto is_installed = [&](const char* category) {
        return character_set_of(locale_name(variables, category)).has_value();
    };
    return character_set_of(locale_name(variables, "LC_CTYPE")) == "UTF-8" &&
           std::ranges::all_of(categories, is_installed);
}

} // namespace

Command with_java_locale(Command command)
{
    if (!is_all_ascii(command) && !has_working_utf8_locale(environment_of(command))) {
        // `LC_ALL` outranks the category variables and `LANG`, so this one entry settles them all.
        command.env["LC_ALL"] = "C.UTF-8";
    }
    return command;
}

} // namespace q7::os
