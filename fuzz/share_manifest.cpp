// A share as the catalog hands it over: whatever passes the check names only safe versions and ids.

#include "fuzz/fuzz.hpp"
#include "q7-content/hub/share.hpp"
#include "q7-content/identifiers.hpp"
#include "q7-model/rel_path.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto got = q7::json::parse<q7::content::ShareGot>(q7::fuzz::bytes_of(data, size), "share");
    if (!got || !q7::content::check_share_manifest(got->manifest)) {
        return 0;
    }
    const auto& manifest = got->manifest;
    q7::fuzz::require(q7::normalize_rel_path(manifest.mc).has_value());
    q7::fuzz::require(manifest.content.size() <= q7::content::max_share_items);
    for (const auto& item : manifest.content) {
        q7::fuzz::require(item.source != "hubkvn" || !item.id || q7::content::check_hub_id(*item.id).has_value());
    }
    return 0;
}
