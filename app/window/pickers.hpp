#pragma once

// The file and folder dialogs. Each waits for the player and gives nothing when cancelled.

#include "app/core/desktop.hpp"

namespace q7::app {

/// `Q7_TEST_PICK_FILE` answers in place of the dialog: its pieces between "|", one for each pick, over and over.
std::optional<std::filesystem::path> pick_file(Desktop& desktop, const FileFilter& filter);

/// `Q7_TEST_PICK_FOLDER` answers in place of the dialog.
std::optional<std::filesystem::path> pick_folder(Desktop& desktop);

std::optional<std::filesystem::path> pick_instance_or_pack(Desktop& desktop);
std::optional<std::filesystem::path> pick_mod_or_pack(Desktop& desktop);
std::optional<std::filesystem::path> pick_modpack(Desktop& desktop);
std::optional<std::filesystem::path> pick_png(Desktop& desktop);

} // namespace q7::app
