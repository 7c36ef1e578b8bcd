/*
 * Builds a window label from a tool id, one output character for each input character, so that the
 * length limit counts characters and not bytes.
 */
#include "app/tools/tool_labels.hpp"

namespace q7::app {
namespace {

constexpr std::size_t max_label_id_chars = 60;

bool keeps_in_label(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

} // namespace

std::string tool_window_label(std::string_view tool_id, bool framed)
{
    std::string label(framed ? tool_window_prefix : direct_tool_prefix);
    std::size_t chars = 0;
    for (std::size_t at = 0; at < tool_id.size() && chars < max_label_id_chars; ++chars) {
        // Where plain `char` is signed, bytes from 0x80 up are negative and would fail the
        // comparisons below.
        const auto c = static_cast<unsigned char>(tool_id[at]);
        // One character of UTF-8 is one "_", however many bytes it has.
        std::size_t length = 1;
        if (c >= 0xF0) {
            length = 4;
        } else if (c >= 0xE0) {
            length = 3;
        } else if (c >= 0xC0) {
            length = 2;
        }
        label += keeps_in_label(tool_id[at]) ? tool_id[at] : '_';
        // A sequence cut off at the end of the id can carry `at` past the size, which simply ends
        // the loop.
        at += length;
    }
    return label;
}

} // namespace q7::app
