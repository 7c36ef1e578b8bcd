/*
 * Builds the clients of the three content services around one HTTP client. The device id is
 * settled first, because two of the clients carry it; this may read and write a file under
 * `data_home`.
 */
#include "q7-content/catalogs.hpp"

#include "q7-base/random.hpp"
#include "q7-base/text.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"

namespace q7::content {
namespace {

constexpr std::size_t min_device_id_bytes = 8;
constexpr std::size_t max_device_id_bytes = 64;
constexpr std::size_t device_id_entropy = 12;

bool is_device_id(std::string_view id)
{
    return id.size() >= min_device_id_bytes && id.size() <= max_device_id_bytes && !text::has_char_outside(id, "-_");
}

} // namespace

Catalogs Catalogs::from_env(const net::HttpClient& http, const fs::path& data_home)
{
    const auto device = load_or_create_device_id(data_home);
    return {
        .http = http,
        .modrinth = {.base = endpoints::modrinth_api(), .http = http},
        .hub = {.base = endpoints::hub_api(), .device = device, .http = http},
        .curseforge = {.base = endpoints::curseforge_gateway(), .device = device, .http = http},
    };
}

std::string load_or_create_device_id(const fs::path& data_home)
{
    const auto file = data_home / "device-id";
    const auto stored = os::read_file(file).value_or("");
    // Trimming lets a file with a final newline count. An id of the wrong length or with other
    // characters is replaced.
    if (const auto id = text::trim(stored); is_device_id(id)) {
        return std::string(id);
    }
    // The new id must itself pass `is_device_id`, or the next start would replace it again.
    auto fresh = "q7-" + random_hex(device_id_entropy);
    (void)os::write_file_atomic(file, fresh);
    return fresh;
}

} // namespace q7::content
