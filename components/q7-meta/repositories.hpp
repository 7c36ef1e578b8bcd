#pragma once

#include "q7-model/endpoints.hpp"

#include <string>

namespace q7::meta {

/// Where the files come from whose URL no document gives. None ends in "/".
struct Repositories {
    std::string libraries{endpoints::mojang_libraries};
    std::string assets{endpoints::mojang_assets};
    /// For the ARM builds of LWJGL.
    std::string maven_central{endpoints::maven_central};
};

} // namespace q7::meta
