#pragma once

#include "app/core/commands.hpp"

#include <webkit2/webkit2.h>

namespace q7::shell {

using Dispatch = std::function<void(app::Invocation, app::Responder)>;

/// Turns `POST ipc://localhost/<command>` from the launcher's own pages into calls of `dispatch`, and answers with
/// status 200 and the result or 400 and the rejection. Any other page gets 403.
///
/// WebKit's script-message handlers are of no use here: a framed page reaches them too, and they do not say who calls.
void open_bridge(WebKitWebContext* context, Dispatch dispatch);

} // namespace q7::shell
