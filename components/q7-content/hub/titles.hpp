#pragma once

#include <string>
#include <string_view>

namespace q7::content {

/// The name without what its author appended: "Sodium (Fabric) - fast" gives "Sodium".
std::string short_title(std::string_view title);

/// The key by which one project is recognised in several catalogs: "Faithful 32x Resource Pack" gives "faithful32x".
std::string strip_kind_suffix(std::string_view title);

} // namespace q7::content
