#pragma once

#include <string_view>
#include <variant>

namespace q7::app {

/// Something that the back end tells every open page: a name, and the type of its payload.
/// Raise it with `AppState::emit`; `Commands::event` makes it known to the front end's types.
template <class Payload = std::monostate>
struct Event {
    std::string_view name;
};

} // namespace q7::app
