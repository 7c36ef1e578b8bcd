/*
 * Gathers the launcher's paths, HTTP client and metadata into the context that server lookups
 * take, leaving the service empty unless one is configured.
 */
#include "app/servers/server_context.hpp"

#include "app/core/app_state.hpp"
#include "app/play/game_services.hpp"
#include "q7-model/endpoints.hpp"

namespace q7::app {

server::SourceContext source_context(AppState& app)
{
    return {.paths = app.paths(),
            .http = app.http(),
            .meta = app.part<GameServices>().meta,
            .service = endpoints::has_source_service() ? std::optional(endpoints::source_api_url()) : std::nullopt};
}

} // namespace q7::app
