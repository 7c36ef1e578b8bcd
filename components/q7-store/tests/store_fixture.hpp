/*
 * Gives tests an instance store over a fresh temporary folder, with a short way to create an
 * instance in it.
 */
#pragma once

#include "q7-store/instances.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <gmock/gmock.h>

namespace q7::store {

using test::must;
using testing::ElementsAre;
using testing::IsEmpty;

/// An empty data folder.
class StoreFixture : public testing::Test {
protected:
    Instance create(std::string name) { return must(instances.create(new_instance("", std::move(name), "1.20.1"))); }

    // The order matters: each of these members is built from the one above it.
    test::TempDir home;
    DataPaths paths{home.path()};
    InstanceStore instances{paths};
};

} // namespace q7::store
