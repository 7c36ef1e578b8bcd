#pragma once

// The game's binary format. What is read is written back as it was: order, repeated names and unknown tags stay.

#include "q7-base/error.hpp"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace q7::world {

struct NbtTag;
struct NbtEntry;

using NbtByte = std::int8_t;
using NbtCompound = std::vector<NbtEntry>;

struct NbtList {
    /// The tag id that an empty list declares.
    std::uint8_t element_id = 0;
    std::vector<NbtTag> items;
};

/// An alternative's index is its tag id. Looking into a tag never fails, so `root["Data"]["LevelName"].text()` needs
/// no checks on the way: what is missing is the end tag, which is nothing else.
struct NbtTag : std::variant<std::monostate, NbtByte, std::int16_t, std::int32_t, std::int64_t, float, double,
                             std::vector<NbtByte>, std::string, NbtList, NbtCompound, std::vector<std::int32_t>,
                             std::vector<std::int64_t>> {
    using variant::variant;

    static constexpr std::uint8_t compound_id = 10;

    bool exists() const { return index() != 0; }
    /// The first entry of this name.
    const NbtTag& operator[](std::string_view name) const;
    std::optional<std::string> text() const;
    /// An integer of any width.
    std::optional<std::int64_t> integer() const;
    bool flag() const { return integer().value_or(0) != 0; }

    /// Replaces the first entry of this name in its place, or appends one. Only a compound changes.
    void set(std::string_view name, NbtTag value);
    void erase(std::string_view name);
};

struct NbtEntry {
    std::string name;
    NbtTag value;
};

/// The most tags that one file may hold. An empty compound takes one byte on disk and some forty in memory, so a small
/// file must not be let become a great many of them; the largest files that the game writes hold far fewer.
inline constexpr std::size_t max_nbt_tags = std::size_t{1} << 20U;

/// The root compound of a file, plain or gzip-compressed; its name is dropped. Fails with "broken NBT: ...".
Result<NbtTag> read_nbt(std::string_view bytes);
/// The same; an error names the file.
Result<NbtTag> read_nbt_file(const fs::path& file);

enum class Compression { none, gzip };

/// A file whose root, a compound, has no name. A string above the format's 65,535 bytes is cut.
std::string write_nbt(const NbtTag& root, Compression compression);

} // namespace q7::world
