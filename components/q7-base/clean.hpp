#pragma once

// Checks and cleans text from outside before it goes into a URL, a file name or a label.

#include <string>
#include <string_view>

namespace q7::text {

/// Whether a byte is outside letters, digits and "_.+!@$()-".
bool has_char_outside_key_chars(std::string_view text);

bool has_control_chars(std::string_view text);
std::string strip_control_chars(std::string_view text);
/// The first `max` characters that are not control characters.
std::string printable_prefix(std::string_view text, std::size_t max);
/// Without control characters, but for tabs and line feeds.
std::string keep_printable_lines(std::string_view text);
/// Without control characters and those that a file name cannot hold on every system.
std::string strip_unsafe_name_chars(std::string_view text);
/// Only Unicode letters and numbers.
std::string keep_alphanumerics(std::string_view text);

/// The start of an answer's body, fit to be quoted in an error.
std::string truncate_300_chars(std::string_view bytes);

/// The first `max` characters; all but letters, digits and "-" become "_".
std::string file_stem_prefix(std::string_view text, std::size_t max);

} // namespace q7::text
