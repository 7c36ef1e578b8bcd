#pragma once

#include "app/core/event.hpp"
#include "q7-base/record.hpp"

#include <functional>

namespace q7::app {

class AppState;

/// One call from a page.
struct Invocation {
    std::string command;
    std::string window;                         ///< The label of the calling window.
    std::string body;                           ///< A JSON object of the arguments, unless `raw`.
    bool raw = false;                           ///< The body is bytes.
    std::map<std::string, std::string> headers; ///< Names in lower case.
};

struct Reply {
    bool ok = false;
    /// The result; or an `ErrorInfo` when the command failed; or a string when the call itself was wrong.
    std::string json;
};

using Responder = std::move_only_function<void(Reply)>;

/// Pages of windows with this label prefix frame a remote tool, and get only the commands opened to them.
inline constexpr std::string_view tool_window_prefix = "tool-";

namespace detail {

/// A command's body without its types.
struct Body {
    struct Parameter {
        const json::AnyCodec* codec;
        bool optional;
    };
    /// Fills the arguments, given where each lies; false when one is refused.
    using ReadArguments = std::function<bool(std::span<void* const>)>;

    std::vector<Parameter> parameters;
    const json::AnyCodec* result;
    /// Its arguments are read before the command runs, which may then take the body for its own.
    std::function<Result<std::string>(AppState&, Invocation&, const ReadArguments&)> run;
};

template <class T>
using Stored = std::conditional_t<std::same_as<T, std::string_view>, std::string, std::remove_cvref_t<T>>;

/// What the front end receives when a body returns `R`.
template <class R>
struct Answer : std::conditional<std::is_void_v<R>, std::monostate, R> {};
template <class T>
struct Answer<Result<T>> : Answer<T> {};

template <class Call>
Result<std::string> answer(Call call)
{
    using R = decltype(call());
    if constexpr (std::is_void_v<R>) {
        call();
        return "null";
    } else if constexpr (std::same_as<R, Result<void>>) {
        TRY(call());
        return "null";
    } else if constexpr (std::same_as<R, typename Answer<R>::type>) {
        return json::compact(call());
    } else {
        const auto result = call();
        return result ? Result<std::string>(json::compact(*result)) : result.error();
    }
}

template <class R, class... Args>
Body make_body(auto call)
{
    return {
        {{&json::any_codec<Stored<Args>>, json::detail::is_nullable<Stored<Args>>}...},
        &json::any_codec<typename Answer<R>::type>,
        [call](AppState& app, Invocation& invocation, const Body::ReadArguments& read) {
            return [&](Stored<Args>... args) -> Result<std::string> {
                if (!read(std::array<void*, sizeof...(Args)>{&args...})) {
                    return {};
                }
                return answer([&] { return call(app, invocation, std::move(args)...); });
            }(Stored<Args>{}...);
        },
    };
}

template <class R, class... Args>
Body body_of(R (*function)(Args...))
{
    return make_body<R, Args...>([=](AppState&, Invocation&, auto&&... args) { return function(std::move(args)...); });
}

template <class R, class... Args>
Body body_of(R (*function)(AppState&, Args...))
{
    return make_body<R, Args...>(
        [=](AppState& app, Invocation&, auto&&... args) { return function(app, std::move(args)...); });
}

template <class R, class... Args>
Body body_of(R (*function)(AppState&, const Invocation&, Args...))
{
    return make_body<R, Args...>(function);
}

template <class R, class... Args>
Body body_of(R (*function)(AppState&, Invocation&, Args...))
{
    return make_body<R, Args...>(function);
}

} // namespace detail

/// The table of all that the front end can call.
///
/// A command is a plain function, `Result<Backup> backup_world(AppState&, std::string_view id, const std::string&
/// dir)`. `AppState&` may be left out, or be followed by `const Invocation&` (or `Invocation&`, to take a large body
/// without a copy); each further parameter is read from the JSON argument of its key, and a `std::optional` one may
/// be missing. It returns a `Result`, a plain value or nothing.
/// Take ids and paths as text and check them in the body, so that the player gets an `ErrorInfo`.
class Commands {
public:
    using Keys = std::initializer_list<std::string_view>;

    class Command {
    public:
        /// Lets the page of a tool window call it too.
        void open_to_tools() { open_to_tools_ = true; }
        /// It changes the data folder itself, not through a job, if only by keeping a fetched document there: refused
        /// with the reason `dataMoving` while the folder moves, and a move that starts meanwhile waits for it to end.
        Command& writes_data()
        {
            writes_data_ = true;
            return *this;
        }

    private:
        friend class Commands;
        std::vector<std::string_view> keys_;
        detail::Body body_;
        bool in_order_ = false;
        bool open_to_tools_ = false;
        bool writes_data_ = false;
    };

    /// A command that may wait: it runs beside all others.
    Command& async(std::string_view name, auto* function, Keys keys = {})
    {
        return add(name, detail::body_of(function), keys);
    }

    /// A quick command: these run one at a time, in the order of their calls.
    Command& sync(std::string_view name, auto* function, Keys keys = {})
    {
        auto& command = add(name, detail::body_of(function), keys);
        command.in_order_ = true;
        return command;
    }

    template <class Payload>
    void event(Event<Payload> event)
    {
        events_[event.name] = &json::any_codec<Payload>;
    }

    /// Returns at once; `respond` is called exactly once, on any thread. The table must outlive the call's work.
    void invoke(AppState& app, Invocation invocation, Responder respond) const;

    /// The front end's view of this table: every command, every event, and the types that they use.
    std::string typescript() const;

private:
    Command& add(std::string_view name, detail::Body body, Keys keys);
    const Command* find(const Invocation& invocation) const;
    static Reply run(const Command& command, AppState& app, Invocation& invocation);
    static std::string arguments_type(const Command& command, json::Schema& schema);

    std::map<std::string_view, Command> commands_;
    std::map<std::string_view, const json::AnyCodec*> events_;
};

} // namespace q7::app
