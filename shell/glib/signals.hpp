#pragma once

#include "shell/glib/handles.hpp"

#include <vector>

namespace q7::shell {

/// The signal handlers of one object, which end with it. Declare it as the last member.
class Signals {
public:
    Signals() = default;
    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;
    ~Signals()
    {
        for (const auto& [source, receiver] : connections_) {
            g_signal_handlers_disconnect_by_data(source.get(), receiver);
        }
    }

    /// `Member` takes the signal's parameters without the emitter and the user data.
    template <auto Member, class Receiver>
    void connect(gpointer source, const char* signal, Receiver* receiver)
    {
        g_signal_connect(source, signal, G_CALLBACK(&Handler<Member>::call), receiver);
        connections_.push_back({Ref<GObject>(G_OBJECT(g_object_ref(source))), receiver});
    }

private:
    template <auto Member>
    struct Handler;

    template <class Receiver, class Return, class... Args, Return (Receiver::*Member)(Args...)>
    struct Handler<Member> {
        static Return call(gpointer /*source*/, Args... args, gpointer receiver)
        {
            return (static_cast<Receiver*>(receiver)->*Member)(args...);
        }
    };

    struct Connection {
        Ref<GObject> source;
        gpointer receiver;
    };
    std::vector<Connection> connections_;
};

} // namespace q7::shell
