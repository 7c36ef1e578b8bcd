// The components that nearly every feature uses, each made on its first use.

#include "app/core/app_state.hpp"
#include "q7-net/http_client.hpp"
#include "q7-store/index.hpp"
#include "q7-store/instances.hpp"
#include "q7-store/objects.hpp"

namespace q7::app {
namespace {

// The client gets the `quitting()` token when it is made, so it can notice the launcher's exit
// without being told by its callers.
struct SharedClient : net::HttpClient {
    explicit SharedClient(AppState& app) : HttpClient(net::HttpConfig::from_env(), app.quitting()) {}
};

// `part` can make a type only as `T(app)` or `T()`; this gives a store, which is made from the
// data paths, the first of these forms.
template <class Store>
struct InDataFolder : Store {
    explicit InDataFolder(AppState& app) : Store(app.paths()) {}
};

} // namespace

net::HttpClient& AppState::http()
{
    return part<SharedClient>();
}

store::InstanceStore& AppState::instances()
{
    return part<InDataFolder<store::InstanceStore>>();
}

store::ObjectStore& AppState::objects()
{
    return part<InDataFolder<store::ObjectStore>>();
}

store::FileIndex& AppState::file_index()
{
    return part<InDataFolder<store::FileIndex>>();
}

} // namespace q7::app
