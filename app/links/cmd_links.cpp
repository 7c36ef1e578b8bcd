/*
 * Registers the link commands, each by its name, its handler and the arguments it takes, together
 * with the event that announces waiting links.
 */
#include "app/links/cmd_links.hpp"

#include "app/core/commands.hpp"
#include "app/links/link_queue.hpp"
#include "app/links/openers.hpp"

namespace q7::app {

void register_link_commands(Commands& commands)
{
    commands.sync("open_external", open_https_url, {"url"});
    commands.sync("open_help", open_help_page, {"url"});
    commands.sync("open_kvn", open_kvn_page, {"url"}).open_to_tools();
    commands.sync("take_links", take_links);
    commands.event(deep_link_event);
}

} // namespace q7::app
