#pragma once

#include "q7-content/catalogs.hpp"
#include "q7-content/folder/inventory.hpp"
#include "q7-model/progress.hpp"
#include "q7-store/instances.hpp"
#include "q7-store/objects.hpp"

namespace q7::content {

/// What one job installs with.
struct InstallContext {
    const Catalogs& catalogs;
    store::InstanceStore& instances;
    store::ObjectStore& objects;
    ProgressReporter progress;
    /// Spares a job of many installs reading the instance's jars for each.
    std::shared_ptr<ModMetaCache> jars = std::make_shared<ModMetaCache>();
};

} // namespace q7::content
