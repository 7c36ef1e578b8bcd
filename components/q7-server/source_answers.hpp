#pragma once

// The bodies the source service answers with: read by the client, and written when the launcher answers by itself.

#include "q7-base/record.hpp"

#include <string>
#include <vector>

namespace q7::server::answers {

struct CatalogItem {
    std::string id;
    std::string status;
};
Q7_RECORD(CatalogItem, id, status);

struct Catalog {
    std::vector<CatalogItem> sources;
};
Q7_RECORD(Catalog, sources);

struct Versions {
    std::vector<std::string> versions;
};
Q7_RECORD(Versions, versions);

} // namespace q7::server::answers
