/*
 * Pins down how records, enums and variants are read from JSON, written back, refused with a
 * reason and described in TypeScript. The types at the top are fixtures that combine the field
 * options; Drawing carries most of them, and Framed embeds it. The tests parse small texts into
 * them and compare exact output or parts of error messages, so a change to a fixture or its
 * options shifts many expected strings.
 */
#include "q7-base/record.hpp"
#include "q7-base/schema.hpp"
#include "tests/support/expect.hpp"

namespace q7 {
namespace {

using test::must;

// Covers the three ways to a JSON name: light_blue becomes `lightBlue`, auto_ loses the underscore
// that keeps it from being a C++ keyword, and black takes the name given to it.
enum class Colour { red, light_blue, auto_, black };
Q7_ENUM(Colour, red, light_blue, auto_, (black, "BLACK"));

// The monostate holds no value: a dot is written without `radius`, and one that arrives with
// `"radius":1` is refused.
struct Dot {
    std::monostate radius;
};
Q7_RECORD(Dot, (radius, omit_absent));

struct Circle {
    double radius = 0;
};
// With from_array the fields may come by position. Inside a Shape the tag comes first, so
// `["circle",0.1]` reads as a circle of radius 0.1.
Q7_RECORD_WITH(Circle, (from_array), radius);

using Shape = std::variant<Dot, Circle>;
// The tags stand in the order of the variant's alternatives: "dot" for Dot, "circle" for Circle.
Q7_VARIANT(Shape, "kind", "dot", "circle");

using Tag = std::variant<std::int64_t, std::string, std::vector<Colour>>;
// No tag is written, so the form of the value alone picks the alternative: 1 is an integer, "x" a
// string, and `[1,2]` fits none, since its elements are not colours.
Q7_UNTAGGED(Tag);

Result<void> check_even(std::uint32_t number)
{
    return number % 2 == 0 ? Result<void>() : ErrorInfo(ErrorCode::other, "odd");
}

bool is_zero(std::uint32_t number)
{
    return number == 0;
}

struct Drawing {
    std::string title;
    std::optional<std::uint32_t> line_width;
    std::optional<Colour> colour;
    std::vector<Shape> shapes;
    std::uint32_t pages = 0;
    std::map<std::string, Tag> tags;
    std::optional<std::array<std::uint32_t, 2>> size;
    std::optional<Timestamp> made;
    json::Value extra;
    std::optional<std::variant<std::uint32_t, std::string>> layer;
};
// The order here is both the order of the written keys and the positions of the array form. A
// plain optional such as line_width is written as null when empty, while omit_absent leaves the
// key out.
Q7_RECORD_WITH(Drawing, (from_array), (title, alias("name")), line_width, (colour, omit_absent), (shapes, defaulted),
               (pages, null_as_default, validated<check_even>, omit_if<is_zero>), (tags, defaulted, omit_empty),
               (size, omit_absent), (made, omit_absent, key("made-at")), (extra, defaulted, omit_empty),
               (layer, omit_absent));

struct Framed {
    Drawing drawing;
    bool on_wall = true;
};
// snake_case keeps `on_wall` as it is, where Drawing turns line_width into `lineWidth`.
Q7_RECORD_WITH(Framed, (snake_case), (drawing, flattened), (on_wall, defaulted));

TEST(Record, ReadsAndWritesBack)
{
    // Each input stands beside its normalized output. In the first, the unknown key `x` is ignored
    // even though it comes twice, `name` fills title, and the null pages become 0, which omit_if
    // drops again. Later ones show that 30 is written as 30.0 in a double, that a repeated map key
    // keeps its last value, that map keys come out sorted, and that a time is converted to UTC:
    // 11:30 at +02:00 gives 09:30Z.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"x":[1],"x":2,"name":"a","pages":null})", R"({"title":"a","lineWidth":null,"shapes":[]})"},
        {R"(["a",3,"lightBlue"])", R"({"title":"a","lineWidth":3,"colour":"lightBlue","shapes":[]})"},
        {R"({"title":"\u0001\"é\n","shapes":[{"radius":30,"kind":"circle"},{"kind":"dot"},["circle",0.1]]})",
         R"({"title":"\u0001\"é\n","lineWidth":null,"shapes":[{"kind":"circle","radius":30.0},{"kind":"dot"},)"
         R"({"kind":"circle","radius":0.1}]})"},
        {R"({"title":"","tags":{"b":1,"a":"x","b":-9223372036854775808},"size":[1,2],"pages":2})",
         R"({"title":"","lineWidth":null,"shapes":[],"pages":2,"tags":{"a":"x","b":-9223372036854775808},"size":[1,2]})"},
        {R"({"title":"","made-at":"2024-05-01T11:30:00.25+02:00","extra":{"b":18446744073709551615,"a":1.0}})",
         R"({"title":"","lineWidth":null,"shapes":[],"made-at":"2024-05-01T09:30:00.250Z",)"
         R"("extra":{"a":1.0,"b":18446744073709551615}})"},
    };
    for (const auto& [text, written] : cases) {
        EXPECT_EQ(json::compact(must(json::parse<Drawing>(text, "test"))), written);
    }
}

TEST(Record, RefusesWithTheReason)
{
    // Many expected messages are only the part that matters. An alias counts as the same field, so
    // `title` with `name` is a duplicate, and so is a second `colour` after a null one. Columns
    // count from 1 and point at the last character read: in `{"colour":"Red"}` the closing quote
    // of the value is column 15. The explicit length 4 keeps the NUL byte and the `x` behind it in
    // the text.
    const std::pair<std::string, const char*> cases[] = {
        {R"({})", "missing field `title` at line 1 column 2"},
        {R"({"title":"a","name":"b"})", "duplicate field `title` at line 1 column 23"},
        {R"({"colour":null,"colour":"red"})", "duplicate field `colour`"},
        {R"({"title":5})", "invalid type: integer `5`, expected a string"},
        {"{\n \"shapes\": null\n}", "invalid type: null, expected a sequence at line 2 column 15"},
        {R"({"lineWidth":1.0})", "invalid type: floating point `1.0`, expected u32"},
        {R"({"lineWidth":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"lineWidth":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"colour":"Red"})",
         "unknown variant `Red`, expected one of `red`, `lightBlue`, `auto`, `BLACK` at line 1 column 15"},
        {R"({"tags":{"a":"x"},"colour":"Red"})", "`BLACK` at line 1 column 32"},
        {R"({"shapes":[{}]})", "missing field `kind` at line 1 column 13"},
        {R"({"shapes":[{"kind":"box"}]})", "unknown variant `box`, expected `dot` or `circle` at line 1 column 24"},
        {R"({"shapes":[{"kind":"dot","radius":1}]})", "invalid type: integer `1`"},
        {R"({"pages":3})", "[Other] odd at line 1 column 11"},
        {R"({"size":[1]})", "invalid length 1"},
        {R"({"tags":{"a":[1,2]}})", "data did not match any variant of untagged enum Tag at line 1 column 18"},
        {R"({"layer":true})", "data did not match any variant: boolean `true` at line 1 column 13"},
        {R"({"made-at":"2023-02-29T00:00:00Z"})", "invalid value: string"},
        {R"([])", "invalid length 0"},
        {R"("a")", "expected struct Drawing"},
        {"{}\n x", "trailing characters at line 2 column 2"},
        {std::string("{}\0x", 4), "trailing characters"},
        {"{\"title\":\"\xff\"}", "UTF-8"},
        {std::string(json::max_depth + 1, '['), "recursion limit exceeded"},
    };
    for (const auto& [text, message] : cases) {
        EXPECT_FAILS(json::parse<Drawing>(text, "test"), ErrorCode::parse, message);
    }
}

TEST(Json, TakesNothingThatIsNotStrictJson)
{
    // nested(2) gives `[[]]`: the depth equals the number of opening brackets.
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_OK(json::parse_tree(nested(json::max_depth)));
    /// The array and `count` numbers in it.
    const auto numbers = [](std::size_t count) {
        std::string text = "[0";
        for (std::size_t n = 1; n < count; ++n) {
            text += ",0";
        }
        return text + "]";
    };
    // The array counts as a value too, so max_values - 1 numbers reach the limit exactly. The
    // table below adds one more number and must fail.
    EXPECT_OK(json::parse_tree(numbers(json::max_values - 1)));
    // The two escaped surrogates join into one character, -0 becomes the integer 0, and an
    // exponent makes a floating point number, so 1E2 is written as 100.0.
    EXPECT_EQ(json::compact(must(json::parse_tree(R"(["\u00e9\ud83d\ude00",-0,1E2])"))), R"(["é😀",0,100.0])");

    // Each text is a near miss of valid JSON. For instance, `01` is read as a complete 0 with a
    // character left over, hence "trailing characters" and not a number error.
    const std::pair<std::string, const char*> refused[] = {
        {nested(json::max_depth + 1), "recursion limit exceeded"},
        {numbers(json::max_values), "too many values"},
        {R"("\ud800")", "surrogate"},
        {R"("\udc00\ud800")", "surrogate"},
        {"\"\xed\xa0\x80\"", "ill-formed UTF-8"}, // a surrogate written out as bytes
        {"\"\xc0\xae\"", "ill-formed UTF-8"},     // an overlong "."
        {"1e400", "number out of range"},
        {"[1,]", "unexpected ']'"},
        {"01", "trailing characters"},
        {"NaN", "invalid literal"},
        {"{'a':1}", "invalid literal"},
    };
    for (const auto& [text, message] : refused) {
        EXPECT_FAILS(json::parse_tree(text), ErrorCode::parse, message);
    }
}

TEST(Record, FlattensAndLaysOutFiles)
{
    // The flattened Drawing has no key of its own: its fields are read from and written to the
    // outer object. `on_wall` comes first in the input but last in the output, because the
    // declaration sets the order.
    const auto framed = must(json::parse<Framed>(R"({"on_wall":false,"title":"a","size":[1,2]})", "test"));
    EXPECT_EQ(must(json::pretty(framed)), R"({
  "title": "a",
  "lineWidth": null,
  "shapes": [],
  "size": [
    1,
    2
  ],
  "on_wall": false
})");
}

TEST(Record, NeverWritesInvalidUtf8)
{
    // The same path has two outcomes: compact() puts U+FFFD in place of the bad byte, while
    // pretty() fails and leaves the decision to its caller.
    EXPECT_EQ(json::compact(fs::path("a\xff")), "\"a\uFFFD\"");
    EXPECT_FAILS(json::pretty(fs::path("a\xff")), ErrorCode::parse, "path contains invalid UTF-8 characters");
}

TEST(Record, DescribesItselfToTypeScript)
{
    json::Schema schema;
    // The parentheses matter: `Framed | null[]` would mean a Framed or an array of nulls. This
    // call also fills `schema` with Framed and the types it reaches, which the loop below looks
    // for.
    EXPECT_EQ(json::Codec<std::vector<std::optional<Framed>>>::typescript(schema), "(Framed | null)[]");
    // The schema keeps its default author, the back end, so `on_wall` and `shapes` are not
    // optional although they have defaults. Only keys that may be omitted get a `?`.
    for (const auto* piece : {
             "export type Framed = Drawing & {\n  on_wall: boolean;\n};",
             "  lineWidth: number | null;\n  colour?: Colour | null;\n  shapes: Shape[];",
             R"("made-at"?: string | null)",
             R"(Shape = ({ kind: "dot" } & Dot) | ({ kind: "circle" } & Circle);)",
         }) {
        EXPECT_TRUE(schema.declarations().contains(piece)) << piece << "\nnot in\n" << schema.declarations();
    }
}

TEST(ErrorInfo, HasATextFormAndTwoJsonForms)
{
    // The second `url` replaces the first, and the number 0 is kept as the text "0". Details come
    // out sorted by key, not in the order they were added.
    const auto error =
        ErrorInfo(ErrorCode::not_found, "gone").with_detail("url", "a").with_detail("n", 0).with_detail("url", "b");
    EXPECT_EQ(error.to_string(), "[NotFound] gone | n=0 | url=b");
    EXPECT_EQ(json::compact(error), R"({"code":"notFound","message":"gone","context":{"n":"0","url":"b"}})");
    // Written directly, the keys keep their declared order; by way of a json::Value they are
    // sorted, so `context` moves ahead of `message`.
    EXPECT_EQ(json::compact(json::to_value(error)),
              R"({"code":"notFound","context":{"n":"0","url":"b"},"message":"gone"})");
}

} // namespace
} // namespace q7
