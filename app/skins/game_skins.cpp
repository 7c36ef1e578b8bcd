#include "app/skins/game_skins.hpp"

#include "app/accounts/accounts.hpp"
#include "app/core/app_state.hpp"
#include "q7-auth/manager.hpp"
#include "q7-base/encoding.hpp"
#include "q7-base/log.hpp"
#include "q7-model/product.hpp"
#include "q7-skin/agent.hpp"
#include "q7-skin/wardrobe.hpp"

namespace q7::app {
namespace {

Result<std::optional<skin::ServedTexture>> served(const fs::path& home, const auto* item, bool slim)
{
    if (item == nullptr) {
        return std::nullopt;
    }
    return skin::ServedTexture{item->hash, TRY(skin::read_wardrobe_texture(home, item->hash)), slim};
}

Result<std::unique_ptr<skin::SkinServer>> start_skin_server(AppState& app, const auth::PlayerIdentity& player,
                                                            launch::GameStart& start, std::string_view main_class)
{
    const auto& home = app.paths().home();
    const auto wardrobe = TRY(skin::load_wardrobe(home));
    const auto* const skin = wardrobe.worn_skin();
    const auto* const cape = wardrobe.worn_cape();
    if (skin == nullptr && cape == nullptr) {
        return nullptr;
    }
    skin::ServedProfile profile{player.nick, player.uuid,
                                TRY(served(home, skin, skin != nullptr && skin->model == skin::SkinModel::slim)),
                                TRY(served(home, cape, false))};
    const auto jar = TRY(skin::ensure_agent(home, app.http()));
    auto key = TRY(skin::SigningKey::load_or_create(home / "skins"));
    auto log_file = start.log_file;
    log_file.replace_extension("skin.txt");
    auto server = TRY(skin::SkinServer::start(std::move(profile), std::move(key), std::move(log_file),
                                              std::string(product_version())));
    const auto& state = server->state();
    TRY(skin::inject_agent(start.command.args, main_class, jar, state.base_url, skin::prefetched_metadata(state),
                           state.access_token));
    start.secrets.push_back(state.access_token);
    return server;
}

/// The service signs what it serves; its metadata names the key.
Result<void> point_at_service(AppState& app, const auth::LaunchSession& session, launch::GameStart& start,
                              std::string_view main_class)
{
    const auto metadata = json::parse_tree(session.metadata);
    if (!metadata) {
        return ErrorInfo::from_json(metadata.error().message, "KVN ID metadata");
    }
    if (!(*metadata)["signaturePublickey"].text()) {
        return ErrorInfo(ErrorCode::parse, "KVN ID metadata has no signing key");
    }
    const auto jar = TRY(skin::ensure_agent(app.paths().home(), app.http()));
    TRY(skin::inject_agent(start.command.args, main_class, jar, account_manager(app).id_base_url(),
                           to_base64(session.metadata), session.access_token));
    start.secrets.push_back(session.access_token);
    return {};
}

void note_failure(const Job& job, std::string_view what, const ErrorInfo& error, launch::GameStart& start, Notes& notes)
{
    log::line("{}: {}", what, error.message);
    launch::say_launcher_line(job.progress, start.launcher_lines, fmt::format("{}: {}", what, error.message));
    notes.emplace_back("skinFailed");
}

} // namespace

std::unique_ptr<skin::SkinServer> dress_game(AppState& app, const Job& job, const Player& player,
                                             launch::GameStart& start, std::string_view main_class, Notes& notes)
{
    if (player.identity.kind != auth::AccountKind::guest) {
        if (player.session) {
            if (const auto pointed = point_at_service(app, *player.session, start, main_class); !pointed) {
                note_failure(job, "online skin not applied", pointed.error(), start, notes);
            }
        }
        return nullptr;
    }
    auto server = start_skin_server(app, player.identity, start, main_class);
    if (!server) {
        note_failure(job, "skin not applied", server.error(), start, notes);
        return nullptr;
    }
    return std::move(*server);
}

} // namespace q7::app
