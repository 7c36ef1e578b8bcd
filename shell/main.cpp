#include "app/features.hpp"
#include "app/updater/updater.hpp"
#include "shell/launcher.hpp"

// A release build names the public key of its update service; without one no update is ever installed.
#ifndef KVN_UPDATE_KEY
#define KVN_UPDATE_KEY ""
#endif

int main(int argc, char** argv)
{
    q7::app::set_update_key(KVN_UPDATE_KEY);
    return q7::shell::run_launcher({argv, argv + argc}, q7::app::all_commands());
}
