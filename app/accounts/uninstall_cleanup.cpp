/*
 * Purges the stored sign-ins of the folder that the data was moved to, if there is one, then those
 * of the default home; a failure is logged and the next folder still gets its turn.
 */
#include "app/accounts/uninstall_cleanup.hpp"

#include "app/startup/data_dir.hpp"
#include "q7-auth/secrets/secret_store.hpp"
#include "q7-base/log.hpp"
#include "q7-model/paths.hpp"
#include "q7-os/files.hpp"

namespace q7::app {

void uninstall_cleanup()
{
    const auto home = default_data_home();
    if (!home || !os::is_dir(*home)) {
        return;
    }
    for (const auto& folder : {moved_data_dir(*home), std::optional(*home)}) {
        if (folder) {
            log::if_failed(auth::SecretStore(*folder).purge_secrets(), "stored sign-ins not removed");
        }
    }
}

} // namespace q7::app
