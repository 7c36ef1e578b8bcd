#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace q7::os {

/// What the graphics driver says of itself in one context.
struct GlContextFacts {
    std::string version;
    std::string renderer;
    std::string vendor;
    /// "glx" or "egl"
    std::string_view source;
};

/// Opens a legacy and a core context through GLX, or through EGL when GLX gives neither, and tells of those that
/// opened. A driver may hang or crash here, and nothing is cleaned up: call it only in a process made for the purpose.
std::vector<GlContextFacts> query_opengl();

} // namespace q7::os
