#pragma once

#include <gdk/gdk.h>

#include <cstdint>

namespace q7::shell {

/// In logical pixels.
struct Size {
    int width;
    int height;
};

inline constexpr Size main_window_size{1180, 740};
inline constexpr Size main_window_min_size{900, 560};

constexpr GdkRGBA rgb(std::uint32_t hex)
{
    const auto channel = [hex](unsigned shift) { return ((hex >> shift) & 0xFFU) / 255.0; };
    return {channel(16), channel(8), channel(0), 1.0};
}

/// The few colours of the front end's themes that are painted before any page is.
struct Palette {
    GdkRGBA background;
    GdkRGBA text;
    GdkRGBA soft_text;
    GdkRGBA accent;
};

inline constexpr Palette dark_palette{rgb(0x0F1216), rgb(0xE8ECF1), rgb(0xA7B0BC), rgb(0x8AB4F8)};
inline constexpr Palette light_palette{rgb(0xF6F8FB), rgb(0x15191F), rgb(0x4D5866), rgb(0x1A73E8)};

} // namespace q7::shell
