#pragma once

#include "shell/windows/look.hpp"

#include <memory>
#include <string>
#include <thread>

namespace q7::shell {

/// Stands where the main window will be while the launcher starts. It is drawn on a thread of its own, over a
/// connection to the X server of its own, so that it is on the screen before the toolkit, the state or the web view
/// exist, and none of them waits for it. Without an X display there is none. It goes when the object does.
class Splash {
public:
    Splash(const Palette& palette, std::string status);
    Splash(Splash&&) noexcept = default;
    Splash& operator=(Splash&&) noexcept = default;
    ~Splash();

    struct Window;

private:
    std::shared_ptr<Window> window_;
    std::jthread thread_;
};

} // namespace q7::shell
