/*
 * Turns catalog entries into a running game. A server entry has its address checked, is added to
 * the server list of an instance and is launched on request. A seed entry is checked first and
 * then played by a job that installs the instance, creates the world and launches into it. Both
 * paths check the entry's action and refuse Bedrock before they touch an instance, and both create
 * and select a vanilla instance when none is given. Their fields are read from the entry's loosely
 * typed data through hub_data_text.
 */
#include "app/catalog/play_entries.hpp"

#include "app/content/catalogs.hpp"
#include "app/core/app_state.hpp"
#include "app/core/settings.hpp"
#include "app/play/game_services.hpp"
#include "app/play/install_job.hpp"
#include "app/play/launch_job.hpp"
#include "app/worlds/server_lists.hpp"
#include "q7-base/text.hpp"
#include "q7-content/hub/api.hpp"
#include "q7-content/hub/titles.hpp"
#include "q7-content/identifiers.hpp"
#include "q7-model/rel_path.hpp"
#include "q7-store/instances.hpp"
#include "q7-world/new_world.hpp"
#include "q7-world/servers.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::app {
namespace {

using namespace content;

constexpr std::int64_t default_port = 25565;
constexpr std::int64_t max_port = 65535;
// The greatest length of a DNS name in text form.
constexpr std::size_t max_host_chars = 253;
constexpr std::size_t max_instance_name_chars = 40;
constexpr std::size_t max_server_name_chars = 64;

std::string short_name(const HubItem& item, std::size_t chars)
{
    return std::string(text::first_chars(short_title(item.title), chars));
}

Result<void> check_action(const HubItem& item, std::string_view action, std::string_view what)
{
    if (item.action != action) {
        return ErrorInfo(ErrorCode::unsupported, fmt::format("this entry is not a {}", what))
            .with_detail("reason", "actionMismatch");
    }
    return {};
}

/// A vanilla instance of that version, selected.
Result<Instance> create_catalog_instance(AppState& app, const std::string& name, const std::string& mc)
{
    auto created = TRY(app.instances().create(new_instance("", name, mc)));
    TRY(app.settings().select_instance(created.id));
    return created;
}

// A colon is not allowed, so server_address refuses a host that carries its own port, and an IPv6
// literal too. The port has a field of its own.
bool is_host_char(char c)
{
    return text::is_alnum(c) || c == '.' || c == '-' || c == '_';
}

// Runs inside the job, and the order matters: the install comes before the version's jar is used
// for the data version, and the world has to exist before the game is launched into its folder.
Result<Notes> play_seed(AppState& app, const Job& job, const std::string& id, const std::string& name,
                        std::int64_t seed)
{
    const auto instance = TRY(ensure_instance_installed(app, id, job.progress));
    const auto version = TRY(normalize_rel_path(instance.mc));
    const auto jar = app.paths().shared_dir() / "versions" / version.str() / (instance.mc + ".jar");
    const auto trimmed = std::string(text::trim(name));
    const world::NewWorldSpec spec{
        .name = trimmed.empty() ? fmt::format("Seed {}", seed) : trimmed,
        .version = instance.mc,
        .seed = seed,
        .data_version = world::world_data_version(instance.mc, jar),
    };
    const auto folder = TRY(world::create_world(app.instances().game_dir(id), spec));
    // The launch has an id of its own, which goes out in the notes so that it can be followed
    // after this job has ended.
    const auto launch = TRY(start_launch_job(app, id, launch::Singleplayer{folder}));
    return Notes{"world:" + folder, fmt::format("seed:{}", seed), fmt::format("launch:{}", launch), "instance:" + id};
}

} // namespace

std::optional<std::string> hub_data_text(const HubItem& item, std::string_view key)
{
    // `find` is asked only of an object; data of another shape counts as having no such key.
    const auto* value = item.data.is_object() ? item.data.find(key) : nullptr;
    if (value == nullptr) {
        return std::nullopt;
    }
    if (const auto found = value->text()) {
        return std::string(*found);
    }
    if (const auto number = value->i64()) {
        return std::to_string(*number);
    }
    // Reached by integers beyond the signed range, such as 9223372036854775808, which is 2^63.
    if (const auto number = value->u64()) {
        return std::to_string(*number);
    }
    return std::nullopt;
}

Result<ServerAddress> server_address(const HubItem& item)
{
    const auto host = hub_data_text(item, "host").value_or("");
    std::optional<std::int64_t> port = default_port;
    if (const auto* given = item.data.is_object() ? item.data.find("port") : nullptr) {
        // An integer replaces the default port, and anything else leaves 25565 in place. An
        // integer too large for i64 empties `port`, so it is refused below and does not fall back
        // to the default.
        if (given->i64() || given->u64()) {
            port = given->i64();
        }
    }
    auto edition = hub_data_text(item, "edition");
    // The edition in the data comes first, then the one on the entry, then "java".
    if (!edition) {
        edition = item.edition.value_or("java");
    }
    const bool host_ok = !host.empty() && host.size() <= max_host_chars && std::ranges::all_of(host, is_host_char);
    // Ports 1 to 65535 pass; 0 and 70000 are refused.
    if (!host_ok || !port || *port < 1 || *port > max_port) {
        return ErrorInfo(ErrorCode::parse, "server entry has no valid address");
    }
    // Port 25565 gives the bare host and 25570 gives the host with ":25570". The duplicate check
    // in hub_server_join compares this same text.
    return ServerAddress{.address = *port == default_port ? host : fmt::format("{}:{}", host, *port),
                         .edition = *edition};
}

Result<std::optional<JobId>> hub_server_join(AppState& app, std::string_view id,
                                             const std::optional<std::string>& instance_id, bool join)
{
    const auto project = TRY(fetch_hub_project(catalogs(app).hub, id));
    const auto& item = project.item;
    TRY(check_action(item, "server.join", "server"));
    const auto server = TRY(server_address(item));
    if (server.edition == "bedrock") {
        return ErrorInfo(ErrorCode::unsupported, "Bedrock servers can't be joined from Java Edition")
            .with_detail("reason", "bedrockServer");
    }
    Instance instance;
    if (instance_id) {
        instance = TRY(app.instances().load(*instance_id));
    } else {
        // The manifest is fetched only when a new instance has to be made, so adding to an
        // existing one does not depend on it.
        const auto manifest = TRY(app.part<GameServices>().meta.fetch_version_manifest()).manifest;
        instance =
            TRY(create_catalog_instance(app, short_name(item, max_instance_name_chars), manifest->latest.release));
    }

    // Through the list's own lock and the common list where the instance shares one, as every change of it goes.
    TRY(change_servers(app, instance.id, [&](const fs::path& game) -> Result<void> {
        // A list that cannot be read counts as empty here, so the add is still tried.
        const auto listed = world::read_server_list(game).value_or(std::vector<world::ServerEntry>{});
        const bool known = std::ranges::any_of(listed, [&](const world::ServerEntry& entry) {
            return text::equals_ignore_case(entry.ip, server.address);
        });
        return known ? Result<void>()
                     : world::add_server_entry(game, short_name(item, max_server_name_chars), server.address);
    }));
    if (!join) {
        return std::nullopt;
    }
    // A given instance is selected only when the game is to start; a new one was selected when it
    // was created.
    TRY(app.settings().select_instance(instance.id));
    return TRY(start_launch_job(app, instance.id, launch::Multiplayer{server.address}));
}

// The entry, the seed and the version are all checked before an instance is created, so a refused
// entry leaves no new instance behind.
Result<JobId> seed_play(AppState& app, std::string_view id, const std::optional<std::string>& instance_id)
{
    const auto project = TRY(fetch_hub_project(catalogs(app).hub, id));
    const auto& item = project.item;
    TRY(check_action(item, "seed.play", "seed"));
    // Either mark is enough. This differs from server_address, where the edition in the data
    // overrides the one on the entry.
    if (hub_data_text(item, "edition") == "bedrock" || item.edition == "bedrock") {
        return ErrorInfo(ErrorCode::unsupported, "Bedrock seeds can't be played in Java Edition")
            .with_detail("reason", "bedrockSeed")
            .with_detail("source_url", item.source_url);
    }
    const auto text = hub_data_text(item, "seed");
    if (!text) {
        return ErrorInfo(ErrorCode::parse, "seed entry has no seed");
    }
    const auto seed = world::seed_from_text(*text);
    if (!seed) {
        return ErrorInfo(ErrorCode::parse, "bad seed");
    }
    // The version in the data wins; without it, the first one in the entry's list is taken.
    auto mc = hub_data_text(item, "mc");
    if (!mc && !item.mc.empty()) {
        mc = item.mc.front();
    }
    if (!mc) {
        return ErrorInfo(ErrorCode::parse, "seed entry has no game version");
    }
    const auto manifest = app.part<GameServices>().meta.fetch_version_manifest();
    // A manifest that cannot be fetched ends here too, for the version cannot be confirmed without
    // it.
    if (!manifest || manifest->manifest->find(*mc) == nullptr) {
        return ErrorInfo(ErrorCode::not_found, "game version of this seed is unknown")
            .with_detail("mc", *mc)
            .with_detail("reason", "unknownVersion");
    }

    Instance instance;
    if (instance_id) {
        instance = TRY(app.instances().load(*instance_id));
        // The same seed can give another world in another version, so the match is exact: a 1.20.1
        // instance is refused for a 1.20 seed.
        if (instance.mc != *mc) {
            return ErrorInfo(ErrorCode::unsupported, "instance has a different game version")
                .with_detail("reason", "seedVersion")
                .with_detail("mc", *mc);
        }
        TRY(app.settings().select_instance(instance.id));
    } else {
        instance = TRY(create_catalog_instance(app, "Seeds " + *mc, *mc));
    }
    const auto name = short_name(item, max_instance_name_chars);
    // The job gets copies of the id, the name and the parsed seed, so it does not depend on the
    // entry fetched here.
    return app.jobs().spawn_task(
        {TaskKind::world, instance.id, name},
        [&app, id = instance.id, name, seed = *seed](const Job& job) { return play_seed(app, job, id, name, seed); });
}

bool has_bedrock()
{
    return false;
}

Result<JobId> bedrock_import(AppState& /*app*/, std::string_view id, std::string_view /*title*/)
{
    // A malformed id is reported as such, ahead of the `noBedrock` refusal that a valid one gets.
    TRY(check_hub_id(id));
    return ErrorInfo(ErrorCode::unsupported, "Minecraft Bedrock Edition is not installed on this computer")
        .with_detail("reason", "noBedrock");
}

} // namespace q7::app
