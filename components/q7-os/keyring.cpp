/*
 * Stores and finds secrets through libsecret, each marked with the program and a name as
 * attributes. Every operation of `Keyring` except the availability check builds a `Visit`, which
 * connects, unlocks the default collection and sends its libsecret calls through one wrapper that
 * turns a `GError` into an error of ours. Reading, removing and listing then search by attributes,
 * while writing stores directly. A stop request cancels the call in progress. The availability
 * check talks to the session bus alone and opens no `Visit`.
 */
#include "q7-os/keyring.hpp"

#include <libsecret/secret.h>

#include <functional>
#include <memory>

namespace q7::os {
namespace {

constexpr const char* service_name = "org.freedesktop.secrets";
// The two attribute names are the search keys of what is already stored; with other names,
// existing secrets would no longer be found.
constexpr const char* program_attribute = "service";
constexpr const char* name_attribute = "username";
constexpr int bus_timeout_ms = 2000;

template <auto release>
struct Release {
    void operator()(auto* owned) const { release(owned); }
};

// The release function is part of the type, so the pointer needs no room for it. It is not called
// for null, so a null result can be wrapped as it is.
template <class T, auto release = g_object_unref>
using Owned = std::unique_ptr<T, Release<release>>;

using Attributes = Owned<GHashTable, g_hash_table_unref>;
using Secret = Owned<SecretValue, secret_value_unref>;

/// Keeps the signals of the objects made on this thread away from the window's main loop.
class PrivateMainContext {
public:
    PrivateMainContext() { g_main_context_push_thread_default(context_.get()); }
    PrivateMainContext(const PrivateMainContext&) = delete;
    PrivateMainContext& operator=(const PrivateMainContext&) = delete;

    // Handles what is still queued, without blocking, and then restores the thread's former
    // context. The pop must happen on the thread that did the push, so an object of this class
    // must not change threads.
    ~PrivateMainContext()
    {
        while (g_main_context_iteration(context_.get(), FALSE) != FALSE) {
        }
        g_main_context_pop_thread_default(context_.get());
    }

private:
    Owned<GMainContext, g_main_context_unref> context_{g_main_context_new()};
};

/// Without `name` they match all of the program's secrets.
Attributes attributes_of(const std::string& program, const std::string* name)
{
    // The table frees its keys and values with `g_free`, hence a `g_strdup` for each, even for the
    // constants.
    Attributes table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    g_hash_table_insert(table.get(), g_strdup(program_attribute), g_strdup(program.c_str()));
    if (name != nullptr) {
        g_hash_table_insert(table.get(), g_strdup(name_attribute), g_strdup(name->c_str()));
    }
    return table;
}

ErrorInfo locked_error()
{
    return ErrorInfo::refusal("keyring", "the keyring is locked");
}

/// One operation's dealings with the service. Each begins afresh: what libsecret remembers of a lock goes stale.
class Visit {
public:
    // If a stop was requested already, the callback runs inside this constructor, so `cancel_`
    // must be made before `on_stop_`.
    explicit Visit(const std::stop_token& stop) : on_stop_(stop, [this] { g_cancellable_cancel(cancel_.get()); }) {}

    /// Calls a libsecret function, adding the last two arguments that they all take.
    template <class Function, class... Args>
    auto call(Function function, Args... args)
        -> Result<std::invoke_result_t<Function, Args..., GCancellable*, GError**>>
    {
        GError* raw_error = nullptr;
        const auto result = function(args..., cancel_.get(), &raw_error);
        // The error decides, not the result: a null or FALSE without an error is passed on, and
        // the caller gives it a meaning.
        if (const Owned<GError, g_error_free> error{raw_error}) {
            return ErrorInfo::refusal("keyring", std::string("the keyring failed: ") + error->message);
        }
        return result;
    }

    /// Unlocks the default collection first: some services hide the items of a locked one from a search.
    Result<SecretService*> open()
    {
        service_.reset(TRY(call(secret_service_open_sync, SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION)));
        const Owned<SecretCollection> collection(TRY(
            call(secret_collection_for_alias_sync, service_.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE)));
        // A null collection without an error means that there is no default one, and then there is
        // nothing to unlock.
        if (collection && secret_collection_get_locked(collection.get()) != FALSE) {
            TRY(unlock(collection.get()));
        }
        return service_.get();
    }

    /// All of them unlocked.
    Result<std::vector<Owned<SecretItem>>> find(const Attributes& attributes)
    {
        auto* const service = TRY(open());
        const Owned<GList, g_list_free> found(
            TRY(call(secret_service_search_sync, service, nullptr, attributes.get(), SECRET_SEARCH_ALL)));
        std::vector<Owned<SecretItem>> items;
        // The list gives up only its nodes when freed; the reference to each item passes to
        // `items`. All are taken over before the first unlock, so an early return there still
        // releases every one.
        for (const GList* node = found.get(); node != nullptr; node = node->next) {
            items.emplace_back(static_cast<SecretItem*>(node->data));
        }
        for (const auto& item : items) {
            if (secret_item_get_locked(item.get()) != FALSE) {
                TRY(unlock(item.get()));
            }
        }
        return items;
    }

private:
    Result<void> unlock(void* object)
    {
        // A list of one node on the stack is enough, since the call is synchronous. The lambda is
        // needed because this function has another parameter between the cancellable and the
        // error, where `call` would put none.
        GList only{.data = object, .next = nullptr, .prev = nullptr};
        const auto unlocked = TRY(call([&](GCancellable* cancel, GError** error) {
            return secret_service_unlock_sync(service_.get(), &only, cancel, nullptr, error);
        }));
        // A count of 0 comes without an error, for instance when the user dismisses the prompt.
        return unlocked > 0 ? Result<void>() : locked_error();
    }

    // The order of these members matters. The context is pushed before the other objects are made
    // and popped after they are gone, and the callback is removed before `cancel_`, which it uses,
    // is released.
    PrivateMainContext context_;
    Owned<GCancellable> cancel_{g_cancellable_new()};
    std::stop_callback<std::function<void()>> on_stop_;
    Owned<SecretService> service_;
};

/// Whether the list of names that the bus gives for `method` has the service. A bus that does not answer may have it.
bool bus_lists_service(GDBusConnection* bus, const char* method)
{
    const Owned<GVariant, g_variant_unref> reply(g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method, nullptr,
        G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, bus_timeout_ms, nullptr, nullptr));
    if (!reply) {
        return true;
    }
    char** raw_names = nullptr;
    // "^as" hands over a newly allocated array with copies of the strings, which `g_strfreev`
    // frees as a whole.
    g_variant_get(reply.get(), "(^as)", &raw_names);
    const Owned<char*, g_strfreev> names(raw_names);
    return g_strv_contains(names.get(), service_name) != FALSE;
}

} // namespace

bool Keyring::is_available()
{
    const Owned<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    // The running names are asked for first; the ones that can be started matter only when the
    // service is not among them.
    return bus && (bus_lists_service(bus.get(), "ListNames") || bus_lists_service(bus.get(), "ListActivatableNames"));
}

Result<std::optional<std::string>> Keyring::read(const std::string& name) const
{
    Visit visit(stop_);
    const auto items = TRY(visit.find(attributes_of(program_, &name)));
    // No match is an empty success. A match whose secret does not arrive is reported below as
    // locked, so that a caller does not take it for missing.
    if (items.empty()) {
        return std::nullopt;
    }
    TRY(visit.call(secret_item_load_secret_sync, items.front().get()));
    const Secret secret(secret_item_get_secret(items.front().get()));
    if (!secret) {
        return locked_error();
    }
    gsize length = 0;
    const auto* const bytes = secret_value_get(secret.get(), &length);
    // Built with the length, so zero bytes within a secret survive.
    return std::string(bytes, length);
}

Result<void> Keyring::write(const std::string& name, const std::string& secret) const
{
    Visit visit(stop_);
    auto* const service = TRY(visit.open());
    const auto attributes = attributes_of(program_, &name);
    const auto label = program_ + "/" + name;
    const Secret value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    // An item with the same attributes is updated, so writing a name again replaces its secret.
    // The label, such as "prog/token" for program "prog" and name "token", plays no part in
    // searches.
    const auto stored = TRY(visit.call(secret_service_store_sync, service, nullptr, attributes.get(),
                                       SECRET_COLLECTION_DEFAULT, label.c_str(), value.get()));
    return stored != FALSE ? Result<void>() : locked_error();
}

Result<bool> Keyring::remove(const std::string& name) const
{
    Visit visit(stop_);
    const auto items = TRY(visit.find(attributes_of(program_, &name)));
    // Deletes every match. If one deletion fails the error is returned at once, and the items
    // before it stay deleted.
    for (const auto& item : items) {
        TRY(visit.call(secret_item_delete_sync, item.get()));
    }
    return !items.empty();
}

Result<std::vector<std::string>> Keyring::names() const
{
    Visit visit(stop_);
    const auto items = TRY(visit.find(attributes_of(program_, nullptr)));
    std::vector<std::string> names;
    for (const auto& item : items) {
        const Attributes attributes(secret_item_get_attributes(item.get()));
        // An item without the name attribute is skipped. The name is copied here, because the
        // table that owns it is released at the end of each turn.
        if (const auto* const name = g_hash_table_lookup(attributes.get(), name_attribute)) {
            names.emplace_back(static_cast<const char*>(name));
        }
    }
    return names;
}

} // namespace q7::os
