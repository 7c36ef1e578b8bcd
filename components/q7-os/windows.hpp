#pragma once

#include "q7-base/error.hpp"
#include "q7-os/environment.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace q7::os {

using WindowId = std::uint32_t;

/// Pixels from the screen's top left corner.
struct WindowPosition {
    int left = 0;
    int top = 0;
};

/// The windows of other programs, as the X server has them (under Wayland, those of Xwayland). On a desktop without an
/// X server there are none. A window may vanish at any moment, so no call treats that as an error.
class ForeignWindows {
public:
    ForeignWindows();
    ForeignWindows(const ForeignWindows&) = delete;
    ForeignWindows& operator=(const ForeignWindows&) = delete;
    ~ForeignWindows();

    /// The open top-level windows of a process: minimised ones too, but no dialog that belongs to another window.
    std::vector<WindowId> of_process(Pid pid);

    /// Does what the window's close button does. Fails with the X server's error, such as "BadWindow", when the request
    /// could not be delivered.
    Result<void> request_close(WindowId window);

    std::optional<WindowPosition> position(WindowId window);
    void move(WindowId window, WindowPosition to);

private:
    class Display;
    std::unique_ptr<Display> display_;
};

} // namespace q7::os
