#pragma once

#include "q7-server/source.hpp"

namespace q7::app {

class AppState;

/// The source service, or the launcher's own answers when none is configured.
server::SourceContext source_context(AppState& app);

} // namespace q7::app
