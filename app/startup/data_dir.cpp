#include "app/startup/data_dir.hpp"

#include "q7-base/log.hpp"
#include "q7-base/text.hpp"
#include "q7-model/paths.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/files.hpp"

namespace q7::app {

std::optional<fs::path> moved_data_dir(const fs::path& default_home)
{
    const auto pointer = os::read_file(default_home / data_pointer_file);
    if (!pointer || !text::is_valid_utf8(*pointer)) {
        return std::nullopt;
    }
    const fs::path target = text::trim(*pointer);
    return target.is_absolute() && os::is_dir(target) ? std::optional(target) : std::nullopt;
}

Result<DataDir> resolve_data_dir()
{
    const auto home = TRY(data_home());
    if (os::env_nonempty("Q7_HOME")) {
        return DataDir{home, DataDirSource::env};
    }
    if (const auto moved = moved_data_dir(home)) {
        return DataDir{*moved, DataDirSource::pointer};
    }
    return DataDir{home, DataDirSource::default_};
}

std::optional<fs::path> setup_portable_mode(const fs::path& program_dir)
{
    if (!os::is_file(program_dir / "kvn-portable.txt")) {
        return std::nullopt;
    }
    auto data = program_dir / "data";
    log::if_failed(os::create_dirs(data), "the portable data folder cannot be made");
    if (!os::env_nonempty("Q7_HOME")) {
        os::set_env("Q7_HOME", data.native());
    }
    return data;
}

} // namespace q7::app
