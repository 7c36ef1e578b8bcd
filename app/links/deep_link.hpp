#pragma once

// `q7mc:` links, by which the web catalog hands an action to the launcher. Anyone can make one, so the grammar is
// strict, and the back end never acts on a link: the front end asks the player first.

#include "q7-base/record.hpp"

namespace q7::app {

enum class LinkAction {
    content_install,
    seed_play,
    server_join,
    schematic_drop,
    skin_apply,
    cape_apply,
    bedrock_import,
    tool_open,
    model_install,
};
Q7_ENUM(LinkAction, (content_install, "content.install"), (seed_play, "seed.play"), (server_join, "server.join"),
        (schematic_drop, "schematic.drop"), (skin_apply, "skin.apply"), (cape_apply, "cape.apply"),
        (bedrock_import, "bedrock.import"), (tool_open, "tool.open"), (model_install, "model.install"));

/// `q7mc://v1/<action>?id=<sub>:<slug>&ver=<ver>`
struct ActionLink {
    LinkAction action{};
    std::string sub;
    std::string slug;
    std::optional<std::string> ver;
};
Q7_RECORD(ActionLink, action, sub, slug, ver);

/// `q7mc://v1/i/<code>`: a shared instance.
struct CodeLink {
    std::string code;
};
Q7_RECORD(CodeLink, code);

using DeepLink = std::variant<ActionLink, CodeLink>;
Q7_VARIANT(DeepLink, "kind", "action", "code");

enum class LinkRefusal {
    too_long,
    bad_chars,
    bad_scheme,
    bad_path,
    unknown_action,
    missing_id,
    bad_query,
    unknown_param,
    duplicate_param,
    bad_id,
    bad_version,
    unexpected_query,
    bad_code,
};
Q7_ENUM(LinkRefusal, too_long, bad_chars, bad_scheme, bad_path, unknown_action, missing_id, bad_query, unknown_param,
        duplicate_param, bad_id, bad_version, unexpected_query, bad_code);

/// Whether a command-line argument is meant as a link, well-formed or not.
bool is_link_candidate(std::string_view argument);

std::expected<DeepLink, LinkRefusal> parse_deep_link(std::string_view url);

} // namespace q7::app
