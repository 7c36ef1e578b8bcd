/*
 * Judges whether a mod file fits a game version and loader, and builds the row that reports it.
 * build_mod_row hands the file to judge, which runs its tests in a fixed order and stops at the
 * first that settles the matter: the file and its folder, then the loader, then the game versions
 * asked for, and last the Forge generation and the file name. In the version tests an answer of
 * none means that nothing readable was stated, and the next test decides.
 */
#include "q7-pack/mods/verdict.hpp"

#include "q7-base/regex.hpp"
#include "q7-base/text.hpp"
#include "q7-content/folder/listing.hpp"
#include "q7-content/lists.hpp"
#include "q7-pack/mods/version_range.hpp"

namespace q7::pack {
namespace {

constexpr std::string_view first_modern_forge = "1.13";
constexpr std::string_view first_neoforge_without_forge_mods = "1.20.5";

/// None when either cannot be read.
std::optional<std::weak_ordering> compare_versions(std::string_view a, std::string_view b)
{
    const auto left = parse_version_parts(a);
    const auto right = parse_version_parts(b);
    return left && right ? std::optional(compare_version_parts(*left, *right)) : std::nullopt;
}

bool suits_loader(const ModMeta& meta, const ModTarget& target)
{
    const auto made_for = [&](std::string_view loader) { return content::contains(meta.loaders, loader); };
    // None is not equal to less, so a version that cannot be read, such as the snapshot 23w31a,
    // does not count as before. NeoForge then takes no mod made for Forge alone, and Forge asks
    // for "forge" rather than "legacyforge".
    const auto is_before = [&](std::string_view version) {
        return compare_versions(target.mc, version) == std::weak_ordering::less;
    };
    switch (target.loader.loader) {
    case LoaderKind::quilt:
        return made_for("quilt") || made_for("fabric");
    case LoaderKind::neoforge:
        // 1.20.4 is before 1.20.5, so NeoForge takes a Forge mod there; from 1.20.5 on the mod has
        // to name NeoForge itself.
        return made_for("neoforge") || (made_for("forge") && is_before(first_neoforge_without_forge_mods));
    case LoaderKind::forge:
        return made_for(is_before(first_modern_forge) ? "legacyforge" : "forge");
    default:
        return made_for("fabric");
    }
}

std::optional<bool> allows(const McDep& dependency, std::string_view mc)
{
    if (dependency.kind == McDep::Kind::maven) {
        return maven_range_matches(dependency.text, mc);
    }
    if (dependency.kind == McDep::Kind::exact) {
        const auto order = compare_versions(dependency.text, mc);
        return order ? std::optional(std::is_eq(*order)) : std::nullopt;
    }
    // Optionals order as none, false, true.
    std::optional<bool> best;
    for (const auto alternative : text::split(dependency.text, " || ")) {
        // One alternative that holds is enough, and one that cannot be read does not hide a plain
        // false. For 1.20.1, "1.19.x || >=1.20" gives false, then true.
        best = std::max(best, comparator_range_matches(alternative, mc));
    }
    return best;
}

/// One requirement that rules `mc` out outweighs all that allow it.
std::optional<bool> allows(const ModMeta& meta, std::string_view mc)
{
    std::optional<bool> allowed;
    for (const auto& dependency : meta.mc_deps) {
        const auto answer = allows(dependency, mc);
        // None is not equal to false, so a requirement that cannot be read is passed over. The
        // result is none only when no requirement gave an answer.
        if (answer == false) {
            return false;
        }
        allowed = std::max(allowed, answer);
    }
    return allowed;
}

/// Forge's first number goes with the game version: 47 is 1.20.1.
bool asks_for_loader_generation(const ModMeta& meta, const LoaderSpec& loader)
{
    const auto generation = leading_range_number(loader.version.value_or(""));
    // The number has to be there first: two answers of none compare equal, and a mod with an
    // unreadable range would match a loader without a version.
    return generation && std::ranges::any_of(meta.loader_deps, [&](const LoaderDep& dependency) {
               return leading_range_number(dependency.range) == generation;
           });
}

/// "jei-1.20.1.jar" carries 1.20.1, and "jei-1.20.10.jar" does not.
bool carries_version(std::string_view name, std::string_view mc)
{
    static const Regex number_goes_on(R"(^\.?\d)");
    // A failed hit does not end the search, as the version may come again later. For 1.20,
    // "lib-1.20.1-mc1.20.jar" fails at the first hit, where ".1" follows, and holds at the second.
    for (auto at = name.find(mc); at != std::string_view::npos; at = name.find(mc, at + 1)) {
        // A digit or dot in front means that the hit is the tail of a longer number, as 1.20 is in
        // "0.1.20".
        const bool begins = at == 0 || (!text::is_digit(name[at - 1]) && name[at - 1] != '.');
        if (begins && !number_goes_on.found_in(name.substr(at + mc.size()))) {
            return true;
        }
    }
    return false;
}

// "neoforge" contains "forge". So Forge has to look for the longer name, Fabric and Quilt catch
// both with the shorter one, and NeoForge does not count "forge" as foreign.
bool mentions_foreign_loader(std::string_view file_name, LoaderKind loader)
{
    const auto name = text::to_lower(file_name);
    const bool fabric_family = name.contains("fabric") || name.contains("quilt");
    switch (loader) {
    case LoaderKind::neoforge:
        return fabric_family;
    case LoaderKind::forge:
        return fabric_family || name.contains("neoforge");
    default:
        return name.contains("forge");
    }
}

struct Judgement {
    ModVerdict verdict;
    ModReason reason;
};

// The order matters: meta is read only once it is known to be there, and a folder of its own
// settles the matter before loader or version is looked at.
Judgement judge(const ModFile& mod, const ModTarget& target)
{
    if (!mod.meta) {
        return {ModVerdict::unknown, ModReason::not_a_jar};
    }
    if (!target.shared_mods) {
        return {ModVerdict::fits, ModReason::dedicated};
    }
    if (target.loader.loader == LoaderKind::vanilla) {
        return {ModVerdict::not_fit, ModReason::vanilla};
    }
    if (mod.meta->loaders.empty()) {
        return {ModVerdict::unknown, ModReason::no_metadata};
    }
    if (!suits_loader(*mod.meta, target)) {
        return {ModVerdict::not_fit, ModReason::wrong_loader};
    }
    // A stated game version that can be read decides here, either way. The weaker hints below
    // cannot overrule it.
    if (const auto allowed = allows(*mod.meta, target.mc)) {
        return *allowed ? Judgement{ModVerdict::fits, ModReason::fits}
                        : Judgement{ModVerdict::not_fit, ModReason::wrong_version};
    }
    if (asks_for_loader_generation(*mod.meta, target.loader)) {
        return {ModVerdict::fits, ModReason::loader_range};
    }
    const auto name = mod.path.filename().native();
    if (carries_version(name, target.mc) && !mentions_foreign_loader(name, target.loader.loader)) {
        return {ModVerdict::fits, ModReason::file_name};
    }
    return {ModVerdict::unknown, ModReason::no_version_info};
}

} // namespace

ModRow build_mod_row(const ModFile& mod, const ModTarget& target)
{
    const auto [verdict, reason] = judge(mod, target);
    // A file without metadata gets an empty record, so that its fields in the row stay none or
    // empty.
    const auto meta = mod.meta.value_or(ModMeta());
    // These views point into the texts of meta, which has to live until they are joined below.
    std::vector<std::string_view> asked;
    std::ranges::transform(meta.mc_deps, std::back_inserter(asked), &McDep::text);
    return {
        .file = "mods/" + text::to_valid_utf8(mod.path.filename().native()),
        .size = mod.size,
        .mod_id = meta.id,
        .name = meta.name,
        .version = meta.version,
        .loaders = meta.loaders,
        .mc = asked.empty() ? std::nullopt : std::optional(text::join(asked, " ; ")),
        .verdict = verdict,
        .reason = reason,
        .enabled = !mod.path.native().ends_with(content::disabled_suffix),
        .path = mod.path,
    };
}

} // namespace q7::pack
