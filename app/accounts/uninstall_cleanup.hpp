#pragma once

namespace q7::app {

/// Takes the sign-ins of the default data folder, and of the folder that it was moved to, out of the keyring, where
/// deleting those folders would leave them behind. Deletes no file, and ignores `Q7_HOME`.
void uninstall_cleanup();

} // namespace q7::app
