#include "app/window/pickers.hpp"

#include "q7-base/text.hpp"
#include "q7-os/environment.hpp"

#include <atomic>

namespace q7::app {

std::optional<fs::path> pick_file(Desktop& desktop, const FileFilter& filter)
{
    if (const auto answers = os::env_nonempty("Q7_TEST_PICK_FILE")) {
        // One counter serves every filter for the life of the process, and is atomic so that
        // concurrent picks take different numbers. With two pieces, picks 0, 1 and 2 give pieces
        // 0, 1 and 0.
        static std::atomic<std::size_t> picks = 0;
        const auto paths = text::split(*answers, "|");
        return paths[picks++ % paths.size()];
    }
    return desktop.show_file_dialog(filter);
}

std::optional<fs::path> pick_folder(Desktop& desktop)
{
    if (const auto answer = os::env_nonempty("Q7_TEST_PICK_FOLDER")) {
        return *answer;
    }
    return desktop.show_folder_dialog();
}

std::optional<fs::path> pick_instance_or_pack(Desktop& desktop)
{
    return pick_file(desktop, {"Instance or modpack", {"zip", "mrpack"}});
}

std::optional<fs::path> pick_mod_or_pack(Desktop& desktop)
{
    return pick_file(desktop, {"Mod or pack", {"jar", "zip"}});
}

std::optional<fs::path> pick_modpack(Desktop& desktop)
{
    return pick_file(desktop, {"Modpack (.mrpack, CurseForge .zip)", {"mrpack", "zip"}});
}

std::optional<fs::path> pick_png(Desktop& desktop)
{
    return pick_file(desktop, {"PNG image", {"png"}});
}

} // namespace q7::app
