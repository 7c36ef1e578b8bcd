/*
 * Carries key bindings, sound volumes and the language between a game's options file and the
 * common one. `merge_option_keys` collects into a target that it rewrites from a map, while
 * `apply_options` edits the game's file line by line through `with_options`. Only the second heeds
 * the binding style, so `common` may hold bindings that a given game does not get. Neither writes
 * a file in which nothing would change.
 */
#include "q7-store/shared/options.hpp"

#include "q7-base/text.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"

#include <fmt/core.h>

#include <map>

namespace q7::store {
namespace {

using Options = std::map<std::string, std::string, std::less<>>;

enum class BindingStyle { codes, names };

bool is_binding(std::string_view key)
{
    return key.starts_with("key_");
}

bool is_shared_option_key(std::string_view key)
{
    return is_binding(key) || key.starts_with("soundCategory_") || key == "lang";
}

BindingStyle style_of(std::string_view value)
{
    // "key.keyboard.w" is a name, "17" a code.
    return value.starts_with("key.") ? BindingStyle::names : BindingStyle::codes;
}

/// The style of the first key binding.
std::optional<BindingStyle> style_of(const std::vector<std::string_view>& lines)
{
    for (const auto line : lines) {
        if (const auto option = text::split_once(line, ":"); option && is_binding(option->first)) {
            return style_of(option->second);
        }
    }
    return std::nullopt;
}

bool suits(std::string_view key, std::string_view value, std::optional<BindingStyle> style)
{
    // A file without any binding has no style, which equals neither of the two, so no bindings are
    // added to it.
    return !is_binding(key) || style_of(value) == style;
}

std::string option_line(std::string_view key, std::string_view value)
{
    return fmt::format("{}:{}\n", key, value);
}

/// Of a repeated key the last value counts.
Result<Options> read_options(const fs::path& file)
{
    const auto bytes = TRY(os::read_file_if_exists(file)).value_or("");
    Options options;
    for (const auto line : text::lines(bytes)) {
        // Lines without a colon are skipped, so they vanish from a target that `merge_option_keys`
        // rewrites.
        if (const auto option = text::split_once(line, ":")) {
            options.insert_or_assign(std::string(option->first), option->second);
        }
    }
    return options;
}

Result<Options> read_shared_options(const fs::path& file)
{
    auto options = TRY(read_options(file));
    std::erase_if(options, [](const auto& option) { return !is_shared_option_key(option.first); });
    return options;
}

struct Edited {
    std::string bytes;
    std::uint64_t changes = 0;
};

// With "lang:vi_vn" and "key_jump:57" shared, the lines "lang:en_us" and "key_use:key.mouse.right"
// give one change: the language is replaced, and the jump binding is left out as a code among
// names.
Edited with_options(const std::vector<std::string_view>& lines, const Options& shared)
{
    Edited edited;
    auto absent = shared;
    for (const auto line : lines) {
        const auto option = text::split_once(line, ":");
        const auto wanted = option ? shared.find(option->first) : shared.end();
        if (option && wanted != shared.end()) {
            const auto& [key, value] = *wanted;
            // Struck off even if the line stays as it is, so that a key whose style does not suit
            // is not appended as a second line.
            absent.erase(key);
            if (value != option->second && suits(key, value, style_of(option->second))) {
                edited.bytes += option_line(key, value);
                ++edited.changes;
                continue;
            }
        }
        edited.bytes.append(line).push_back('\n');
    }

    const auto style = style_of(lines);
    for (const auto& [key, value] : absent) {
        if (suits(key, value, style)) {
            edited.bytes += option_line(key, value);
            ++edited.changes;
        }
    }
    return edited;
}

} // namespace

Result<std::uint64_t> merge_option_keys(const fs::path& source, const fs::path& target, ExistingKeys existing)
{
    const auto offered = TRY(read_shared_options(source));
    auto options = TRY(read_options(target));
    std::uint64_t changes = 0;
    for (const auto& [key, value] : offered) {
        const auto held = options.find(key);
        // With `keep`, a key that the target has stays whatever its value; with `overwrite`, an
        // equal value does not count as a change.
        if (held == options.end() || (existing == ExistingKeys::overwrite && held->second != value)) {
            options[key] = value;
            ++changes;
        }
    }
    // An unchanged target is not rewritten and so keeps its date, which callers compare to find
    // the newer file.
    if (changes > 0) {
        std::string bytes;
        for (const auto& [key, value] : options) {
            bytes += option_line(key, value);
        }
        TRY(os::write_file_atomic(target, bytes));
    }
    return changes;
}

Result<std::uint64_t> apply_options(const fs::path& common, const fs::path& game)
{
    const auto shared = TRY(read_shared_options(common));
    const auto bytes = TRY(os::read_file_if_exists(game));
    // A game without an options file does not get one made here.
    if (shared.empty() || !bytes) {
        return 0;
    }
    const auto edited = with_options(text::lines(*bytes), shared);
    if (edited.changes > 0) {
        TRY(os::write_file_atomic(game, edited.bytes));
    }
    // Done after the write, which would give the file a new date, and also when no line changed. A
    // failure is let pass, as the date only helps to spot later changes.
    if (const auto info = os::file_info(common)) {
        std::ignore = os::set_modified(game, info->modified);
    }
    return edited.changes;
}

} // namespace q7::store
