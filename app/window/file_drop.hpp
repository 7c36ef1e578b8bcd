#pragma once

#include "app/core/event.hpp"
#include "q7-base/record.hpp"

namespace q7::app {

enum class DropPhase { enter, leave, drop };
Q7_ENUM(DropPhase, enter, leave, drop);

/// Files that are dragged over the main window. Their paths are known only once they are dropped.
struct FileDrop {
    DropPhase phase{};
    std::vector<std::string> paths;
};
Q7_RECORD(FileDrop, phase, paths);

inline constexpr Event<FileDrop> file_drop_event{"q7-drop"};

} // namespace q7::app
