/*
 * Keeps a player's skins and capes as a JSON list under the home directory, with the PNG textures
 * stored beside it by hash. An edit runs through change_wardrobe, which takes the file lock, loads
 * the list fresh and hands it to a lambda; the lambda validates, edits that copy in memory and
 * saves it itself. An error returned before the save leaves the list on disk as it was. Textures
 * are written before the list that names them and deleted after the list that drops them, so a
 * failure in between leaves at most a spare file.
 */
#include "q7-skin/wardrobe.hpp"

#include "q7-base/overloaded.hpp"
#include "q7-base/text.hpp"
#include "q7-base/time.hpp"
#include "q7-os/file_lock.hpp"
#include "q7-os/json_file.hpp"
#include "q7-skin/png.hpp"

#include <algorithm>

namespace q7::skin {
namespace {

// Counted in decoded characters after trimming, not in bytes. The refusal text in check_label
// spells the number out, so the two must change together.
constexpr std::size_t max_label_chars = 32;
// A new value affects only ids made from then on: lookups compare whole ids, so those already
// saved keep working at their old length.
constexpr std::size_t id_hash_digits = 12;
constexpr std::size_t hash_digits = 64;
constexpr Duration wardrobe_patience = 10s;

ErrorInfo not_in_wardrobe(std::string_view id)
{
    return ErrorInfo(ErrorCode::not_found, "not in the wardrobe")
        .with_detail("id", std::string(id))
        .with_detail("reason", "notInWardrobe");
}

/// RFC 3339 with the offset written "+07:00", never "Z".
std::string local_time_now()
{
    // The format gives an offset such as "+0700"; a colon put two characters before the end makes
    // it "+07:00".
    auto text = format_local(now(), "%Y-%m-%dT%H:%M:%S%z");
    text.insert(text.size() - 2, ":");
    return text;
}

fs::path skins_dir(const fs::path& home)
{
    return home / "skins";
}

Result<void> save_wardrobe(const fs::path& home, const Wardrobe& wardrobe)
{
    TRY(os::create_dirs(skins_dir(home)));
    return os::write_json_file(wardrobe_path(home), wardrobe);
}

// The path comes from check_texture_hash, so a malformed hash is refused before anything is
// created. Files are named by their hash, which is why one that already exists is kept and not
// written again.
Result<void> store_texture(const fs::path& home, std::string_view hash, std::string_view png)
{
    const auto path = TRY(check_texture_hash(home, hash));
    if (os::path_exists(path)) {
        return {};
    }
    TRY(os::create_dirs(path.parent_path()));
    return os::write_file_atomic(path, png);
}

Result<os::FileLock> lock_wardrobe(const fs::path& home)
{
    const auto path = home / "locks" / "wardrobe.lock";
    // There are three outcomes: an error from locking itself leaves through TRY, an empty value
    // after the wait becomes the lockTimeout refusal, and a lock that was gained is moved out to
    // the caller, who keeps it for as long as the object lives.
    auto held = TRY(os::FileLock::acquire(path, os::Wait::at_most(wardrobe_patience)));
    if (!held) {
        return ErrorInfo::refusal("lockTimeout", "another launcher window is busy with the wardrobe — try again")
            .with_detail("lock", path);
    }
    return std::move(*held);
}

/// Loads, changes and saves under the wardrobe's lock; `change` may do more file work under it.
template <class Change>
auto change_wardrobe(const fs::path& home, Change&& change) -> decltype(change(std::declval<Wardrobe&>()))
{
    // Locking must come before loading, or another process could save between the two and have its
    // change overwritten. `held` is not used again, but it has to stay in scope until `change`
    // returns, because the saving happens in there.
    const auto held = TRY(lock_wardrobe(home));
    auto wardrobe = TRY(load_wardrobe(home));
    return change(wardrobe);
}

template <class Item>
auto find_id(std::vector<Item>& items, std::string_view id)
{
    return std::ranges::find(items, id, &Item::id);
}

// `list` picks skins or capes, so both kinds share one path. A hash already in that list returns
// the stored item and writes nothing, which drops the new label and model. The other list is not
// searched, so the same picture can be both a skin and a cape.
template <class Item>
Result<Item> add_item(const fs::path& home, const CheckedPng& checked, std::vector<Item> Wardrobe::* list, Item item)
{
    return change_wardrobe(home, [&](Wardrobe& wardrobe) -> Result<Item> {
        auto& items = wardrobe.*list;
        if (const auto same = std::ranges::find(items, checked.hash, &Item::hash); same != items.end()) {
            return *same;
        }
        TRY(store_texture(home, checked.hash, checked.png));
        items.push_back(item);
        TRY(save_wardrobe(home, wardrobe));
        return item;
    });
}

// A skin whose hash starts with 3fa9c07be412 gets the id "s3fa9c07be412". The leading letter keeps
// a skin and a cape with the same hash apart, which matters because id lookups try the skins first
// and stop there.
std::string item_id(char kind, std::string_view hash)
{
    return kind + std::string(hash.substr(0, id_hash_digits));
}

template <class Item>
bool shows(const std::vector<Item>& items, std::string_view hash)
{
    return std::ranges::find(items, hash, &Item::hash) != items.end();
}

// Edits only the slot in memory; saving is left to the caller. An item must be in `items` before
// it can be worn, and a refused id leaves the slot unchanged.
template <class Item>
Result<void> change_worn(const WearChange& change, std::vector<Item>& items, std::optional<std::string>& worn)
{
    return std::visit(Overloaded{
                          [](const Keep&) -> Result<void> { return {}; },
                          [&](const TakeOff&) -> Result<void> {
                              worn.reset();
                              return {};
                          },
                          [&](const Wear& wear) -> Result<void> {
                              if (find_id(items, wear.id) == items.end()) {
                                  return not_in_wardrobe(wear.id);
                              }
                              worn = wear.id;
                              return {};
                          },
                      },
                      change);
}

// Null when nothing is worn, and also when the saved id matches no item in the list. The pointer
// leads into the vector, so it must not be kept across adding or removing items.
template <class Item>
const Item* worn_in(const std::vector<Item>& items, const std::optional<std::string>& worn)
{
    const auto found = worn ? std::ranges::find(items, *worn, &Item::id) : items.end();
    return found == items.end() ? nullptr : &*found;
}

} // namespace

const SkinItem* Wardrobe::worn_skin() const
{
    return worn_in(skins, wearing.skin);
}

const CapeItem* Wardrobe::worn_cape() const
{
    return worn_in(capes, wearing.cape);
}

std::optional<SkinModel> parse_skin_model(std::string_view name)
{
    // The match is exact and case-sensitive: "Slim" gives nothing.
    if (name == "classic" || name == "default" || name == "wide") {
        return SkinModel::classic;
    }
    if (name == "slim" || name == "alex") {
        return SkinModel::slim;
    }
    return std::nullopt;
}

Result<std::string> check_label(std::string_view label)
{
    const auto chars = text::to_chars(label);
    const auto blank = [](char32_t c) { return text::is_unicode_space(c); };
    const auto first = std::ranges::find_if_not(chars, blank);
    // The backward search stops at `first`. For a label of blanks only, `first` is the end, the
    // reversed range is empty and `last.base()` is the end too, so `trimmed` comes out empty and
    // is refused below.
    const auto last = std::ranges::find_if_not(chars.rbegin(), std::u32string::const_reverse_iterator(first), blank);
    const std::u32string trimmed(first, last.base());
    if (trimmed.empty() || trimmed.size() > max_label_chars || std::ranges::any_of(trimmed, text::is_control)) {
        return ErrorInfo(ErrorCode::other, "name must be 1–32 characters").with_detail("reason", "badLabel");
    }
    std::string out;
    for (const auto c : trimmed) {
        text::append_char(out, c);
    }
    return out;
}

Result<fs::path> check_texture_hash(const fs::path& home, std::string_view hash)
{
    // Allowing nothing but these characters keeps separators and dots out of the file name built
    // below, and gives each hash a single spelling.
    const bool valid = hash.size() == hash_digits &&
                       std::ranges::all_of(hash, [](char c) { return text::is_digit(c) || (c >= 'a' && c <= 'f'); });
    if (!valid) {
        return ErrorInfo(ErrorCode::unsafe_path, "invalid texture hash").with_detail("hash", std::string(hash));
    }
    return skins_dir(home) / "tex" / (std::string(hash) + ".png");
}

fs::path wardrobe_path(const fs::path& home)
{
    return skins_dir(home) / "wardrobe.json";
}

Result<Wardrobe> load_wardrobe(const fs::path& home)
{
    const auto path = wardrobe_path(home);
    const auto text = TRY(os::read_file_if_exists(path));
    if (!text) {
        return Wardrobe{};
    }
    return json::parse<Wardrobe>(*text, path.native());
}

Result<SkinItem> add_wardrobe_skin(const fs::path& home, std::string_view png, std::string_view label, SkinModel model)
{
    // Label and picture are both checked before add_item takes the lock, so bad input is refused
    // without waiting for another window.
    auto trimmed = TRY(check_label(label));
    const auto checked = TRY(check_skin_png(png, TextureKind::skin));
    SkinItem item{
        item_id('s', checked.hash), std::move(trimmed), checked.hash, model, checked.legacy, local_time_now()};
    return add_item(home, checked, &Wardrobe::skins, std::move(item));
}

Result<CapeItem> add_wardrobe_cape(const fs::path& home, std::string_view png, std::string_view label)
{
    auto trimmed = TRY(check_label(label));
    const auto checked = TRY(check_skin_png(png, TextureKind::cape));
    CapeItem item{item_id('c', checked.hash), std::move(trimmed), checked.hash, local_time_now()};
    return add_item(home, checked, &Wardrobe::capes, std::move(item));
}

Result<Wardrobe> update_wardrobe_item(const fs::path& home, std::string_view id, std::optional<std::string_view> label,
                                      std::optional<SkinModel> model)
{
    return change_wardrobe(home, [&](Wardrobe& wardrobe) -> Result<Wardrobe> {
        std::optional<std::string> new_label;
        // Checked before the lookup, so a bad label is reported even when the id is unknown.
        if (label) {
            new_label = TRY(check_label(*label));
        }
        if (const auto skin = find_id(wardrobe.skins, id); skin != wardrobe.skins.end()) {
            // A value that was not given falls back to the current one. The save below runs even
            // if neither was given.
            skin->label = new_label.value_or(skin->label);
            skin->model = model.value_or(skin->model);
        } else if (const auto cape = find_id(wardrobe.capes, id); cape != wardrobe.capes.end()) {
            cape->label = new_label.value_or(cape->label);
        } else {
            return not_in_wardrobe(id);
        }
        TRY(save_wardrobe(home, wardrobe));
        return wardrobe;
    });
}

Result<Wardrobe> remove_wardrobe_item(const fs::path& home, std::string_view id)
{
    return change_wardrobe(home, [&](Wardrobe& wardrobe) -> Result<Wardrobe> {
        std::string hash;
        if (const auto skin = find_id(wardrobe.skins, id); skin != wardrobe.skins.end()) {
            // Copied out first, because the erase destroys the item and the hash is still needed
            // after the save.
            hash = skin->hash;
            wardrobe.skins.erase(skin);
        } else if (const auto cape = find_id(wardrobe.capes, id); cape != wardrobe.capes.end()) {
            hash = cape->hash;
            wardrobe.capes.erase(cape);
        } else {
            return not_in_wardrobe(id);
        }
        // An empty slot never equals an id, so only a slot wearing this item is cleared. Without
        // this the saved list would go on naming an item it no longer has.
        for (auto* const worn : {&wardrobe.wearing.skin, &wardrobe.wearing.cape}) {
            if (*worn == id) {
                worn->reset();
            }
        }
        TRY(save_wardrobe(home, wardrobe));
        // Both lists are searched because a skin and a cape may share one file. The hash was read
        // from the JSON file, so it is checked again before it becomes a path to delete.
        if (!shows(wardrobe.skins, hash) && !shows(wardrobe.capes, hash)) {
            // A texture that is already gone is what this wanted.
            (void)os::remove_file(TRY(check_texture_hash(home, hash)));
        }
        return wardrobe;
    });
}

Result<Wardrobe> wear_wardrobe(const fs::path& home, const WearChange& skin, const WearChange& cape)
{
    return change_wardrobe(home, [&](Wardrobe& wardrobe) -> Result<Wardrobe> {
        // Both changes touch only the loaded copy. If the cape is refused, TRY returns before the
        // save and the skin change is dropped with it.
        TRY(change_worn(skin, wardrobe.skins, wardrobe.wearing.skin));
        TRY(change_worn(cape, wardrobe.capes, wardrobe.wearing.cape));
        TRY(save_wardrobe(home, wardrobe));
        return wardrobe;
    });
}

Result<std::string> read_wardrobe_texture(const fs::path& home, std::string_view hash)
{
    return os::read_file(TRY(check_texture_hash(home, hash)));
}

} // namespace q7::skin
