/*
 * Compares the MD5 of a file already in the folder with the catalog's to settle the name of a
 * download.
 */
#include "app/catalog/kept_files.hpp"

#include "app/toolsave/save_kinds.hpp"
#include "q7-base/digest.hpp"
#include "q7-base/text.hpp"
#include "q7-os/files.hpp"

namespace q7::app {

std::string free_download_name(const fs::path& folder, const std::string& name, std::string_view md5)
{
    const auto present = os::read_file_if_exists(folder / name);
    // A failed read makes `present` false and so leads to a new name; an empty inner value means
    // that no such file exists.
    if (present && (!*present || text::equals_ignore_case(digest_hex(Algorithm::md5, **present), md5))) {
        return name;
    }
    return unique_file_name(folder, name, false);
}

} // namespace q7::app
