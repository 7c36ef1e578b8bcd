/*
 * Works out which game version and loader a version JSON starts, from the libraries and game
 * arguments it lists. The texts are first gathered into one object, which is then asked for known
 * library prefixes and flags, loader by loader. The game version is settled last, from several
 * clues in order of preference. Nothing here fails: a document without clues comes out as vanilla
 * with no game version.
 */
#include "q7-pack/import/version_loader.hpp"

#include "q7-base/regex.hpp"
#include "q7-base/text.hpp"
#include "q7-pack/mods/version_range.hpp"

#include <algorithm>

namespace q7::pack {
namespace {

using Text = std::optional<std::string>;

/// The traces that a loader leaves in a version JSON.
class Traces {
public:
    // Keeps views into the JSON, which must outlive this object. Arguments come from both the
    // `arguments.game` list and the single `minecraftArguments` string; entries of the list that
    // are not plain text are passed over.
    explicit Traces(const json::Value& version)
    {
        for (const auto& library : version["libraries"].items()) {
            libraries_.push_back(library["name"].text().value_or(""));
        }
        for (const auto& argument : version["arguments"]["game"].items()) {
            if (const auto text = argument.text()) {
                arguments_.push_back(*text);
            }
        }
        std::ranges::copy(text::split_whitespace(version["minecraftArguments"].text().value_or("")),
                          std::back_inserter(arguments_));
    }

    /// The version of the first of these libraries that is there.
    Text library(std::initializer_list<std::string_view> prefixes) const
    {
        for (const auto prefix : prefixes) {
            for (const auto name : libraries_) {
                if (const auto rest = text::strip_prefix(name, prefix)) {
                    // Cuts at the next colon: "net.minecraftforge:forge:1.20.1-47.2.0:client"
                    // gives "1.20.1-47.2.0". Without a colon the whole rest is kept.
                    return Text(rest->substr(0, rest->find(':')));
                }
            }
        }
        return std::nullopt;
    }

    Text argument_after(std::string_view flag) const
    {
        const auto found = std::ranges::find(arguments_, flag);
        // The distance to the end is 0 when the flag is missing and 1 when it comes last, so a
        // value follows only when it is more than 1.
        return arguments_.end() - found > 1 ? Text(found[1]) : std::nullopt;
    }

    bool has_optifine() const
    {
        return std::ranges::any_of(libraries_, [](std::string_view name) {
            return text::starts_with_ignore_case(name, "optifine:optifine:");
        });
    }

private:
    std::vector<std::string_view> libraries_;
    std::vector<std::string_view> arguments_;
};

struct ForgeVersion {
    Text mc;
    std::string forge;
};

/// "1.20.1-47.2.0", or the old "1.7.10-10.13.4.1614-1.7.10".
ForgeVersion split_forge_version(std::string_view version)
{
    const auto halves = text::split_once(version, "-");
    // Without a game version in front, as in "47.2.0", the whole text is the loader's version.
    if (!halves || !parse_version_parts(halves->first)) {
        return {.forge = std::string(version)};
    }
    const std::string mc(halves->first);
    // For "1.7.10-10.13.4.1614-1.7.10" the second half is "10.13.4.1614-1.7.10", and dropping the
    // repeated "-1.7.10" leaves "10.13.4.1614".
    return {mc, std::string(text::strip_suffix(halves->second, "-" + mc).value_or(halves->second))};
}

/// Its `mc` is what the loader's own version tells.
VersionLoaderInfo loader_of(const Traces& traces)
{
    if (const auto version = traces.library({"net.fabricmc:fabric-loader:"})) {
        return {.loader = {LoaderKind::fabric, version}};
    }
    if (const auto version = traces.library({"org.quiltmc:quilt-loader:"})) {
        return {.loader = {LoaderKind::quilt, version}};
    }
    for (const auto& version :
         {traces.library({"net.neoforged:neoforge:"}), traces.argument_after("--fml.neoForgeVersion")}) {
        if (version) {
            return {.loader = {LoaderKind::neoforge, version}};
        }
    }
    if (const auto version = traces.library({"net.neoforged:forge:"})) {
        // Only the game version is taken from the library; the Forge version stays unset, and the
        // note tells that the loader was changed.
        return {split_forge_version(*version).mc, {LoaderKind::forge}, {ImportNote::neoforge1201_as_forge}};
    }
    const auto given = traces.argument_after("--fml.forgeVersion");
    if (const auto version = traces.library(
            {"net.minecraftforge:forge:", "net.minecraftforge:fmlloader:", "net.minecraftforge:minecraftforge:"})) {
        const auto [mc, forge] = split_forge_version(*version);
        return {mc, {LoaderKind::forge, given.value_or(forge)}};
    }
    // The Forge argument is enough without a library. With neither, the loader is vanilla and has
    // no version.
    return {.loader = {given ? LoaderKind::forge : LoaderKind::vanilla, given}};
}

Text game_version_in(std::string_view id)
{
    // The versions before 1.0: "b1.7.3", "a1.2.2a", "b1.1_02".
    static const Regex lettered(R"(^([A-Za-z]\d+(?:\.\d+)+[a-z]?(?:_\d+[a-z]?)?))");
    static const Regex dotted(R"((?:^|[^0-9A-Za-z])(\d+(?:\.\d+)+))");
    // The lettered form must go first: in "b1.7.3" the dotted one would skip the "1" after the
    // letter and find "7.3".
    for (const auto* form : {&lettered, &dotted}) {
        if (const auto match = form->search(id)) {
            return Text((*match)[1]);
        }
    }
    return std::nullopt;
}

} // namespace

VersionLoaderInfo detect_version_loader(const json::Value& version)
{
    const Traces traces(version);
    auto info = loader_of(traces);
    // The first clue present wins, so an `inheritsFrom` of "1.20.1" beats whatever number the id
    // contains. The list holds copies, so `info.mc` can be overwritten from it.
    const auto clues = {Text(version["inheritsFrom"].text()), traces.argument_after("--fml.mcVersion"), info.mc,
                        game_version_in(version["id"].text().value_or(""))};
    const auto* best = std::ranges::find_if(clues, &Text::has_value);
    info.mc = best == clues.end() ? std::nullopt : *best;
    if (traces.has_optifine()) {
        info.notes.push_back(ImportNote::optifine_skipped);
    }
    return info;
}

} // namespace q7::pack
