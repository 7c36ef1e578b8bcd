#pragma once

#include "q7-base/enum.hpp"
#include "q7-base/error.hpp"

namespace q7::app {

enum class DataDirSource { env, pointer, default_ };
Q7_ENUM(DataDirSource, env, pointer, default_);

struct DataDir {
    fs::path path;
    DataDirSource source = DataDirSource::default_;
};

/// In the default data folder, it names the folder that the player has moved the data to.
inline constexpr std::string_view data_pointer_file = "data-location.txt";

/// The existing folder that the pointer file of `default_home` names by its absolute path.
std::optional<fs::path> moved_data_dir(const fs::path& default_home);

/// `Q7_HOME`, else the folder that the data was moved to, else the default one. Creates nothing.
Result<DataDir> resolve_data_dir();

/// When `kvn-portable.txt` lies in `program_dir`, makes the folder `data` beside it, lets that be `Q7_HOME` unless one
/// is set, and returns it. It changes the environment, so call it before any thread starts.
std::optional<fs::path> setup_portable_mode(const fs::path& program_dir);

} // namespace q7::app
