#pragma once

#include "q7-base/error.hpp"

#include <compare>
#include <string>
#include <string_view>

namespace q7 {

/// A relative path that cannot lead out of the folder it is joined to: `game_dir / file`. Its components are joined
/// by "/" and obey the name rules of Windows too, so that packs stay portable. In JSON it is a checked string.
class RelPath {
public:
    /// Empty: only a place to assign to.
    RelPath() = default;

    /// Takes "/" and "\" as separators and drops empty components. A refusal has the code `unsafe_path`.
    static Result<RelPath> parse(std::string_view text);
    /// For a text that the program itself made of fixed names and digests. A refusal is a bug, and throws.
    static RelPath trusted(std::string_view text);

    const std::string& str() const { return text_; }
    bool empty() const { return text_.empty(); }
    /// The last component.
    std::string_view file_name() const;

    RelPath operator/(const RelPath& below) const;
    auto operator<=>(const RelPath&) const = default;

private:
    explicit RelPath(std::string text) : text_(std::move(text)) {}

    std::string text_;
};

/// The check for every path that comes from an archive, a catalog or the front end.
inline Result<RelPath> normalize_rel_path(std::string_view text)
{
    return RelPath::parse(text);
}

fs::path join_rel_path(const fs::path& base, const RelPath& relative);

inline fs::path operator/(const fs::path& base, const RelPath& relative)
{
    return join_rel_path(base, relative);
}

} // namespace q7
