#include "q7-model/paths.hpp"

#include "q7-base/text.hpp"
#include "q7-os/environment.hpp"
#include "q7-os/files.hpp"

namespace q7 {

fs::path DataPaths::instances_dir() const
{
    return home_ / "instances";
}

fs::path DataPaths::instance_dir(std::string_view id) const
{
    return instances_dir() / id;
}

fs::path DataPaths::instance_json_path(std::string_view id) const
{
    return instance_dir(id) / "instance.json";
}

fs::path DataPaths::game_dir(std::string_view id) const
{
    return instance_dir(id) / "minecraft";
}

fs::path DataPaths::common_dir() const
{
    return home_ / "common";
}

fs::path DataPaths::store_objects_dir() const
{
    return home_ / "store" / "objects";
}

fs::path DataPaths::store_tmp_dir() const
{
    return home_ / "store" / "tmp";
}

fs::path DataPaths::database_path() const
{
    return home_ / "app.db";
}

fs::path DataPaths::shared_dir() const
{
    return home_ / "shared";
}

fs::path DataPaths::shared_libraries_dir() const
{
    return shared_dir() / "libraries";
}

fs::path DataPaths::meta_dir() const
{
    return home_ / "meta";
}

fs::path DataPaths::loader_id_path(std::string_view loader, std::string_view mc, std::string_view loader_version) const
{
    return meta_dir() / "loaders" / loader / mc / (std::string(loader_version) + ".id");
}

fs::path DataPaths::java_dir() const
{
    return home_ / "java";
}

fs::path DataPaths::logs_dir() const
{
    return home_ / "logs";
}

fs::path DataPaths::game_logs_dir(std::string_view id) const
{
    return logs_dir() / id;
}

fs::path DataPaths::backups_dir() const
{
    return home_ / "backups";
}

fs::path DataPaths::tmp_dir() const
{
    return home_ / "tmp";
}

Result<fs::path> default_data_home()
{
    const auto user_data = os::xdg_data_dir();
    if (!user_data) {
        return ErrorInfo(ErrorCode::not_found, "can't find the user data folder");
    }
    return *user_data / "KVNLauncher";
}

Result<fs::path> data_home()
{
    if (const auto chosen = os::env_nonempty("Q7_HOME")) {
        return os::absolute_path(*chosen);
    }
    return default_data_home();
}

std::string normalize_path_key(const fs::path& path)
{
    return std::string(text::trim_end(os::real_path(path).native(), "/"));
}

} // namespace q7
