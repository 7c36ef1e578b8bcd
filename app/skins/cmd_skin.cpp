/*
 * Answers the commands for the launcher's own wardrobe, which lives under the home folder and
 * needs no account. The handlers are thin: they turn text arguments into the wardrobe library's
 * types, pass the home folder along and return its result or its error. Update, remove and wear
 * hand back the whole wardrobe, so the caller can redraw without asking for the list again.
 */
#include "app/skins/cmd_skin.hpp"

#include "app/core/app_state.hpp"
#include "app/core/commands.hpp"
#include "app/skins/pick_skin.hpp"
#include "q7-base/encoding.hpp"
#include "q7-skin/agent.hpp"
#include "q7-skin/wardrobe.hpp"

namespace q7::app {
namespace {

using skin::Wardrobe;

struct SkinsView {
    Wardrobe wardrobe;
    bool agent_present = false;
    skin::AgentInfo agent;
};
Q7_RECORD(SkinsView, wardrobe, agent_present, agent);

const fs::path& home_of(const AppState& app)
{
    return app.paths().home();
}

Result<SkinsView> skins_list(AppState& app)
{
    // Braces evaluate from left to right, so a wardrobe that fails to load returns its error
    // before the agent is looked at.
    return SkinsView{TRY(skin::load_wardrobe(home_of(app))), skin::agent_present(home_of(app)), skin::agent_info()};
}

/// The id of the new item, or of the one that already shows the picture; nothing when the player cancels.
Result<std::optional<std::string>> skin_upload(AppState& app, const std::string& kind,
                                               const std::optional<std::string>& model)
{
    const auto picked = TRY(pick_skin_png(app.desktop()));
    if (!picked) {
        return std::nullopt;
    }
    if (kind == "skin") {
        // An arm model that is not known is the classic one: the picture matters more.
        const auto arms = model ? skin::parse_skin_model(*model) : std::nullopt;
        const auto item = TRY(skin::add_wardrobe_skin(home_of(app), picked->bytes, picked->label,
                                                      arms.value_or(skin::SkinModel::classic)));
        return item.id;
    }
    if (kind == "cape") {
        return TRY(skin::add_wardrobe_cape(home_of(app), picked->bytes, picked->label)).id;
    }
    return ErrorInfo(ErrorCode::other, "kind must be skin or cape");
}

Result<Wardrobe> skin_update(AppState& app, const std::string& id, const std::optional<std::string>& label,
                             const std::optional<std::string>& model)
{
    std::optional<skin::SkinModel> arms;
    // An unknown model is an error here, whereas skin_upload falls back to classic. A model left
    // out is passed on as an empty value.
    if (model) {
        arms = skin::parse_skin_model(*model);
        if (!arms) {
            return ErrorInfo(ErrorCode::other, "model must be classic or slim");
        }
    }
    return skin::update_wardrobe_item(home_of(app), id, label, arms);
}

Result<Wardrobe> skin_remove(AppState& app, const std::string& id)
{
    return skin::remove_wardrobe_item(home_of(app), id);
}

/// Nothing keeps what is worn, the empty text takes it off.
skin::WearChange wear_change(const std::optional<std::string>& id)
{
    if (!id) {
        return skin::Keep{};
    }
    if (id->empty()) {
        return skin::TakeOff{};
    }
    // The id is passed on without a look at whether the wardrobe holds it.
    return skin::Wear{*id};
}

Result<Wardrobe> skin_wear(AppState& app, const std::optional<std::string>& skin,
                           const std::optional<std::string>& cape)
{
    // Both slots go into one call: an empty skin with no cape given takes the skin off and keeps
    // the cape. The parameter named skin does not hide the namespace, because a name before "::"
    // is not looked up among variables.
    return skin::wear_wardrobe(home_of(app), wear_change(skin), wear_change(cape));
}

Result<std::string> skin_texture(AppState& app, const std::string& hash)
{
    // The picture goes out as a data URL, the same form q7id_texture returns.
    return png_data_url(TRY(skin::read_wardrobe_texture(home_of(app), hash)));
}

} // namespace

void register_skin_commands(Commands& commands)
{
    // The list and the texture only read, so they go without the writes_data mark that the four
    // changing commands carry.
    commands.async("skins_list", skins_list);
    commands.async("skin_upload", skin_upload, {"kind", "model"}).writes_data();
    commands.async("skin_update", skin_update, {"id", "label", "model"}).writes_data();
    commands.async("skin_remove", skin_remove, {"id"}).writes_data();
    commands.async("skin_wear", skin_wear, {"skin", "cape"}).writes_data();
    commands.async("skin_texture", skin_texture, {"hash"});
}

} // namespace q7::app
