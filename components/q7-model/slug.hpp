#pragma once

#include <string>
#include <string_view>

namespace q7 {

/// An identifier made from a name: "My Pack!" gives "my-pack". Only lower-case ASCII letters, digits, "_" and single
/// inner "-" are left; "instance" when that is nothing.
std::string slugify(std::string_view name);

} // namespace q7
