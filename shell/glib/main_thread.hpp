#pragma once

#include <chrono>
#include <functional>

namespace q7::shell {

using MainThreadWork = std::move_only_function<void()>;

/// Queues `work` for the GTK thread, from any thread. Work runs in the order of the calls, and not at all once the
/// event loop has ended.
void post(MainThreadWork work);

/// Like `post`, but not before `delay` has passed.
void post_after(std::chrono::milliseconds delay, MainThreadWork work);

} // namespace q7::shell
