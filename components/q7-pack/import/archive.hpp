#pragma once

#include "q7-base/error.hpp"

#include <stop_token>

namespace q7::pack {

enum class ZipKind { modrinth_pack, curse_forge_pack, instance_folder };

/// Tells the three kinds apart, and unpacks an exported instance into `destination`, which after a failure is the
/// caller's to remove. Refusals have the reason `badZip` or `unknownZip`.
Result<ZipKind> scan_import_zip(const fs::path& archive, const fs::path& destination, const std::stop_token& stop = {});

} // namespace q7::pack
