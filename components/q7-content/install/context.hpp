#pragma once

#include "q7-base/guarded.hpp"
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
    /// The SHA-1s of the objects that the job's fetches wrote into the store, rather than found there: what a failed
    /// install may give back. Another install may have found an object that was there before, and not linked it yet.
    std::shared_ptr<Guarded<std::vector<std::string>>> brought = std::make_shared<Guarded<std::vector<std::string>>>();
    /// Each object that the job's fetches look for, or that it adds from a file, held in the store until the last copy
    /// of the context is gone.
    std::shared_ptr<store::ObjectClaims> claims = std::make_shared<store::ObjectClaims>(objects);
};

} // namespace q7::content
