#pragma once

#include "q7-base/enum.hpp"
#include "q7-base/error.hpp"
#include "q7-base/record.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace q7::skin {

enum class SkinModel { classic, slim };
Q7_ENUM(SkinModel, classic, slim);

struct SkinItem {
    std::string id; ///< "s" and the first 12 digits of the hash; made once, when the skin is added.
    std::string label;
    std::string hash;
    SkinModel model = SkinModel::classic;
    bool legacy = false;
    std::string added; ///< Local time, RFC 3339 with a numeric offset.
};
Q7_RECORD(SkinItem, id, label, hash, model, (legacy, defaulted), added);

struct CapeItem {
    std::string id; ///< "c" and the first 12 digits of the hash.
    std::string label;
    std::string hash;
    std::string added;
};
Q7_RECORD(CapeItem, id, label, hash, added);

struct Wearing {
    std::optional<std::string> skin;
    std::optional<std::string> cape;
};
Q7_RECORD(Wearing, skin, cape);

/// `skins/wardrobe.json`. Textures lie beside it in `skins/tex/<hash>.png`, one file for every item with that hash.
struct Wardrobe {
    std::vector<SkinItem> skins;
    std::vector<CapeItem> capes;
    Wearing wearing;

    const SkinItem* worn_skin() const;
    const CapeItem* worn_cape() const;
};
Q7_RECORD(Wardrobe, (skins, defaulted), (capes, defaulted), (wearing, defaulted));

/// What to do with one worn slot.
struct Keep {};
struct TakeOff {};
struct Wear {
    std::string id;
};
using WearChange = std::variant<Keep, TakeOff, Wear>;

/// The player's names for a model: "classic", "default" and "wide", or "slim" and "alex".
std::optional<SkinModel> parse_skin_model(std::string_view name);

/// Trimmed, 1 to 32 characters, none of them a control character; else the reason badLabel.
Result<std::string> check_label(std::string_view label);

/// The texture file of a hash of 64 lower-case hexadecimal digits; any other text is refused before a file is touched.
Result<fs::path> check_texture_hash(const fs::path& home, std::string_view hash);

fs::path wardrobe_path(const fs::path& home);

/// No file is an empty wardrobe. A file that does not read is an error, and stays as it is until it is mended.
Result<Wardrobe> load_wardrobe(const fs::path& home);

// The changes below each hold one lock from loading to saving, so overlapping changes lose nothing.

/// The new skin, or the one that already shows these pixels, unchanged.
Result<SkinItem> add_wardrobe_skin(const fs::path& home, std::string_view png, std::string_view label, SkinModel model);
Result<CapeItem> add_wardrobe_cape(const fs::path& home, std::string_view png, std::string_view label);
/// A cape has no model, so one given for it is ignored.
Result<Wardrobe> update_wardrobe_item(const fs::path& home, std::string_view id, std::optional<std::string_view> label,
                                      std::optional<SkinModel> model);
/// Takes the item off too, and deletes its texture when no other item shows it.
Result<Wardrobe> remove_wardrobe_item(const fs::path& home, std::string_view id);
/// Saves even when both are kept. When either change fails, neither is made.
Result<Wardrobe> wear_wardrobe(const fs::path& home, const WearChange& skin, const WearChange& cape);

Result<std::string> read_wardrobe_texture(const fs::path& home, std::string_view hash);

} // namespace q7::skin
