/*
 * Hands work to GLib's default main loop as one-shot sources, each owning a heap copy of its
 * callable.
 */
#include "shell/glib/main_thread.hpp"

#include <glib.h>

#include <utility>

namespace q7::shell {
namespace {

gboolean run_once(gpointer work)
{
    (*static_cast<MainThreadWork*>(work))();
    // Removing the source makes GLib call the release function, which frees the work after its
    // single run.
    return G_SOURCE_REMOVE;
}

void release(gpointer work)
{
    delete static_cast<MainThreadWork*>(work);
}

} // namespace

void post(MainThreadWork work)
{
    g_idle_add_full(G_PRIORITY_DEFAULT, run_once, new MainThreadWork(std::move(work)), release);
}

void post_after(std::chrono::milliseconds delay, MainThreadWork work)
{
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), run_once,
                       new MainThreadWork(std::move(work)), release);
}

} // namespace q7::shell
