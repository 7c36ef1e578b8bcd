/*
 * Reads NBT into a tree of tags and writes such a tree back. Both directions rest on one rule: a
 * variant alternative's index is its tag id, so the id picks the reader when parsing and the index
 * is written as the id. The reader eats its input from the front and recurses through lists and
 * compounds, with limits on size, depth and number of tags because the input may be damaged. The
 * writer is a visitor that appends to one string. The tag's own methods look up and change entries
 * of a compound.
 */
#include "q7-world/nbt.hpp"

#include "q7-archive/gzip.hpp"
#include "q7-base/overloaded.hpp"
#include "q7-base/units.hpp"
#include "q7-os/files.hpp"
#include "q7-world/big_endian.hpp"
#include "q7-world/java_string.hpp"

#include <limits>

namespace q7::world {
namespace {

// Reading recurses for each nested list or compound, so this also bounds the use of the call
// stack.
constexpr std::size_t max_depth = 512;
constexpr std::uint64_t max_unpacked_size = 64 * MiB;

template <class T>
concept Number = std::is_arithmetic_v<T>;

ErrorInfo broken(const std::string& detail)
{
    return {ErrorCode::parse, "broken NBT: " + detail};
}

// Serves for one parse: after an error the position and depth are left as they were, so the reader
// must be dropped. It only views the bytes, which must outlive it; the tags hold copies.
class NbtReader {
public:
    explicit NbtReader(std::string_view bytes) : rest_(bytes), total_(bytes.size()) {}

    Result<NbtTag> root()
    {
        if (TRY(next<std::uint8_t>()) != NbtTag::compound_id) {
            return broken("gốc không phải compound");
        }
        // The root's name has to be read to get past it, though it is not kept.
        TRY(next<std::string>());
        return payload(NbtTag::compound_id);
    }

private:
    Result<std::string_view> take(std::size_t count)
    {
        if (count > rest_.size()) {
            return broken("hết dữ liệu");
        }
        // `exchange` gives back the old view, whose first `count` bytes are the ones taken, while
        // `rest_` moves on past them.
        return std::exchange(rest_, rest_.substr(count)).substr(0, count);
    }

    template <class T>
    Result<T> next()
    {
        T value{};
        TRY(read(value));
        return value;
    }

    Result<std::size_t> count()
    {
        const auto declared = TRY(next<std::int32_t>());
        // Each element takes at least one byte, so a count above the size of the whole input must
        // be wrong. Whether enough bytes are really left shows when they are taken.
        if (declared < 0 || std::cmp_greater(declared, total_)) {
            return broken("độ dài sai");
        }
        return declared;
    }

    template <std::size_t index>
    Result<void> read_as(NbtTag& tag)
    {
        return read(tag.emplace<index>());
    }

    Result<NbtTag> payload(std::uint8_t id)
    {
        // One reader for each alternative but the end tag, so the id 10 uses `readers[9]`, which
        // is `read_as<10>` and fills a compound. Reordering the variant would change the format
        // that is read.
        static constexpr auto readers = []<std::size_t... index>(std::index_sequence<index...>) {
            return std::array{&NbtReader::read_as<index + 1>...};
        }(std::make_index_sequence<std::variant_size_v<NbtTag::variant> - 1>());

        if (id == 0 || id > readers.size()) {
            return broken("kiểu thẻ lạ " + std::to_string(id));
        }
        // Counts each tag, the root and plain numbers too, but an array of numbers only once.
        if (++tags_ > max_nbt_tags) {
            return broken("quá nhiều thẻ");
        }
        NbtTag tag;
        TRY((this->*readers[id - 1])(tag));
        return tag;
    }

    // Lists and compounds share this depth; level 512 is still allowed and 513 fails.
    Result<void> descend() { return ++depth_ > max_depth ? broken("lồng quá sâu") : Result<void>(); }

    template <Number N>
    Result<void> read(N& number)
    {
        number = from_big_endian<N>(TRY(take(sizeof(N))));
        return {};
    }

    template <Number N>
    Result<void> read(std::vector<N>& numbers)
    {
        for (auto bytes = TRY(take(TRY(count()) * sizeof(N))); !bytes.empty(); bytes.remove_prefix(sizeof(N))) {
            numbers.push_back(from_big_endian<N>(bytes));
        }
        return {};
    }

    Result<void> read(std::string& text)
    {
        auto decoded = decode_mutf8(TRY(take(TRY(next<std::uint16_t>()))));
        if (!decoded) {
            return broken("chuỗi Modified UTF-8 sai");
        }
        text = std::move(*decoded);
        return {};
    }

    Result<void> read(NbtList& list)
    {
        // Kept even when no item follows, so that an empty list can be written with the same id. A
        // list that has items but declares the id 0 fails in `payload`.
        TRY(read(list.element_id));
        const auto size = TRY(count());
        TRY(descend());
        while (list.items.size() < size) {
            list.items.push_back(TRY(payload(list.element_id)));
        }
        --depth_;
        return {};
    }

    Result<void> read(NbtCompound& entries)
    {
        TRY(descend());
        // An id of 0 ends the compound and has neither name nor value.
        while (const auto id = TRY(next<std::uint8_t>())) {
            // The reference holds while `payload` runs, since nested tags go into vectors of their
            // own.
            auto& entry = entries.emplace_back();
            TRY(read(entry.name));
            entry.value = TRY(payload(id));
        }
        --depth_;
        return {};
    }

    std::string_view rest_;
    std::size_t total_;
    std::size_t depth_ = 0;
    std::size_t tags_ = 0;
};

// Each call operator writes only a payload. The id and name come from `entry`, while list items
// have neither.
struct NbtWriter {
    std::string out;

    void entry(const std::string& name, const NbtTag& tag)
    {
        out += static_cast<char>(tag.index());
        (*this)(name);
        std::visit(*this, tag);
    }

    void operator()(std::monostate /*end*/) {}
    void operator()(Number auto number) { out += to_big_endian(number); }

    template <Number N>
    void operator()(const std::vector<N>& numbers)
    {
        (*this)(static_cast<std::int32_t>(numbers.size()));
        // Passed by reference because `for_each` takes its function by value, and a copy would
        // collect the bytes in its own `out`.
        std::ranges::for_each(numbers, std::ref(*this));
    }

    void operator()(const std::string& text)
    {
        // Encoded first because the length before the text counts encoded bytes and has only 16
        // bits.
        const auto encoded = encode_mutf8(text, std::numeric_limits<std::uint16_t>::max());
        (*this)(static_cast<std::uint16_t>(encoded.size()));
        out += encoded;
    }

    void operator()(const NbtList& list)
    {
        // The first item decides the id, so code that builds a list need not set `element_id`. All
        // items must be of one type, as the id is written once for all.
        out += static_cast<char>(list.items.empty() ? list.element_id : list.items.front().index());
        (*this)(static_cast<std::int32_t>(list.items.size()));
        for (const auto& item : list.items) {
            std::visit(*this, item);
        }
    }

    void operator()(const NbtCompound& entries)
    {
        for (const auto& [name, value] : entries) {
            entry(name, value);
        }
        out += '\0';
    }
};

} // namespace

const NbtTag& NbtTag::operator[](std::string_view name) const
{
    // One shared end tag stands for whatever is missing, so a reference can be returned and looked
    // into further.
    static const NbtTag end;
    const auto* entries = std::get_if<NbtCompound>(this);
    if (!entries) {
        return end;
    }
    const auto found = std::ranges::find(*entries, name, &NbtEntry::name);
    return found == entries->end() ? end : found->value;
}

std::optional<std::string> NbtTag::text() const
{
    const auto* held = std::get_if<std::string>(this);
    return held ? std::optional(*held) : std::nullopt;
}

std::optional<std::int64_t> NbtTag::integer() const
{
    using Integer = std::optional<std::int64_t>;
    // The constrained overload wins for the integer types; floating-point numbers, text and
    // containers fall to the other and give none.
    return std::visit(Overloaded{[](const std::integral auto& number) { return Integer(number); },
                                 [](const auto&) { return Integer(); }},
                      *this);
}

void NbtTag::set(std::string_view name, NbtTag value)
{
    if (auto* entries = std::get_if<NbtCompound>(this)) {
        const auto found = std::ranges::find(*entries, name, &NbtEntry::name);
        (found == entries->end() ? entries->emplace_back() : *found) = {std::string(name), std::move(value)};
    }
}

void NbtTag::erase(std::string_view name)
{
    if (auto* entries = std::get_if<NbtCompound>(this)) {
        // Removes every entry of this name, whereas `set` touches only the first.
        std::erase_if(*entries, [&](const NbtEntry& entry) { return entry.name == name; });
    }
}

Result<NbtTag> read_nbt(std::string_view bytes)
{
    if (!archive::is_gzip(bytes)) {
        return NbtReader(bytes).root();
    }
    // The limit stops a small file from unpacking into a huge one. The result must stay alive
    // while the reader views it.
    const auto unpacked = archive::gunzip(bytes, max_unpacked_size);
    return unpacked ? NbtReader(*unpacked).root() : broken("gzip: " + unpacked.error().message);
}

Result<NbtTag> read_nbt_file(const fs::path& file)
{
    auto root = read_nbt(TRY(os::read_file_capped(file, max_unpacked_size)));
    if (!root) {
        return root.error().with_detail("path", file);
    }
    return root;
}

std::string write_nbt(const NbtTag& root, Compression compression)
{
    NbtWriter writer;
    // The root is written like any entry, with its id, an empty name and its payload.
    writer.entry("", root);
    return compression == Compression::gzip ? archive::gzip(writer.out) : std::move(writer.out);
}

} // namespace q7::world
