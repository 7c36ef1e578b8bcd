/*
 * Takes calls from pages, finds each command by name and answers in JSON. The lookup is done on
 * the caller's thread; reading the arguments, running the body and responding happen on one of the
 * application's two pools. The same table also yields the TypeScript declarations, so both follow
 * from one registration. The table has no lock, so it must be filled before the first call.
 */
#include "app/core/commands.hpp"

#include "app/core/app_state.hpp"
#include "app/core/jobs.hpp"
#include "q7-base/panic.hpp"
#include "q7-base/schema.hpp"

#include <fmt/core.h>

namespace q7::app {
namespace {

Reply rejection(const std::string& text)
{
    return {.json = json::compact(text)};
}

Reply rejection(const ErrorInfo& error)
{
    return {.json = json::compact(json::to_value(error))};
}

/// The arguments of one call, read key by key.
class Arguments {
public:
    explicit Arguments(const Invocation& invocation) : invocation_(invocation)
    {
        // Bytes and an empty body are not parsed. A parse error is kept and reported only when a
        // key is read, so a command without parameters never meets it.
        if (!invocation.raw && !invocation.body.empty()) {
            payload_ = json::parse_tree(invocation.body);
        }
    }

    /// Says what is wrong with the argument, if anything is.
    std::optional<std::string> read(std::string_view key, const detail::Body::Parameter& parameter, void* out) const
    {
        const auto& name = invocation_.command;
        // This holds for optional keys too: a command called with bytes can have no keyed
        // parameters, and takes the body from the `Invocation`.
        if (invocation_.raw) {
            return fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", name,
                               key);
        }
        if (!payload_) {
            return payload_.error().message;
        }
        // A key that is present goes to the codec, even if its value is null. `optional` matters
        // only when the key is absent, and `out` then keeps its default.
        if (const auto* value = payload_->find(key)) {
            const auto done = parameter.codec->read(*value, out);
            return done ? std::nullopt : std::optional(done.error().message);
        }
        return parameter.optional ? std::nullopt
                                  : std::optional(fmt::format("command {} missing required key {}", name, key));
    }

private:
    const Invocation& invocation_;
    Result<json::Value> payload_;
};

} // namespace

void Commands::invoke(AppState& app, Invocation invocation, Responder respond) const
{
    const auto* command = find(invocation);
    if (!command) {
        respond(rejection(fmt::format("Command {} not found", invocation.command)));
        return;
    }
    // Copied out first, because the lambda below takes the invocation for itself.
    auto name = invocation.command;
    auto work = [&app, command, invocation = std::move(invocation), respond = std::move(respond)]() mutable {
        Reply reply;
        // Only the run is guarded, and the response is sent after it, so a panic still gives the
        // page exactly one reply.
        const auto survived = catch_panic(invocation.command, [&] { reply = run(*command, app, invocation); });
        respond(survived ? std::move(reply) : rejection(survived.error()));
    };
    if (command->in_order_) {
        app.run_in_order(std::move(name), std::move(work));
    } else {
        app.run_in_background(std::move(name), std::move(work));
    }
}

std::string Commands::typescript() const
{
    json::Schema schema;
    std::string events;
    for (const auto& [name, payload] : events_) {
        events += fmt::format("  \"{}\": {};\n", name, payload->typescript(schema));
    }
    // Results are translated before the schema's author is switched, and arguments after it. They
    // are therefore kept by name until each command's line is put together.
    std::map<std::string_view, std::string> results;
    for (const auto& [name, command] : commands_) {
        results[name] = command.body_.result->typescript(schema);
    }

    schema.author = json::Schema::Author::front_end;
    std::string commands;
    for (const auto& [name, command] : commands_) {
        commands +=
            fmt::format("  {}: {{ args: {}; result: {} }};\n", name, arguments_type(command, schema), results[name]);
    }
    // The declarations are asked for last, once every event, result and argument type has passed
    // through the schema.
    return fmt::format("{}export interface Commands {{\n{}}}\n\nexport interface Events {{\n{}}}\n",
                       schema.declarations(), commands, events);
}

Commands::Command& Commands::add(std::string_view name, detail::Body body, Keys keys)
{
    // `run` indexes the keys by parameter position, so the two counts have to match.
    if (commands_.contains(name) || keys.size() != body.parameters.size()) {
        throw Bug(fmt::format("command {} needs a name of its own, and a key for each argument", name));
    }
    // The table keeps views of the name and the keys, not copies, so their text must live as long
    // as the table; string literals do.
    auto& command = commands_[name];
    command.keys_ = keys;
    command.body_ = std::move(body);
    return command;
}

const Commands::Command* Commands::find(const Invocation& invocation) const
{
    const auto found = commands_.find(invocation.command);
    if (found == commands_.end()) {
        return nullptr;
    }
    // A refused window gets the same answer as for an unknown name: a tool window that calls
    // `list_tasks`, which is not opened to tools, reads "Command list_tasks not found".
    const bool allowed = invocation.window == main_window_label ||
                         (invocation.window.starts_with(tool_window_prefix) && found->second.open_to_tools_);
    return allowed ? &found->second : nullptr;
}

Reply Commands::run(const Command& command, AppState& app, Invocation& invocation)
{
    // Declared outside the block so that it is held until this function returns, and so covers the
    // whole body of the command.
    std::optional<Jobs::Writing> writing;
    if (command.writes_data_) {
        auto allowed = app.jobs().writing();
        if (!allowed) {
            return rejection(allowed.error());
        }
        writing.emplace(std::move(*allowed));
    }
    std::optional<std::string> refusal;
    // The body calls this with the address of each argument before the command itself runs. The
    // first bad argument ends the loop: if the second of three is refused, the third is never read
    // and the command is not called.
    auto result = command.body_.run(app, invocation, [&](std::span<void* const> places) {
        const Arguments arguments(invocation);
        for (std::size_t index = 0; index < places.size() && !refusal; ++index) {
            const auto key = command.keys_[index];
            if (const auto problem = arguments.read(key, command.body_.parameters[index], places[index])) {
                refusal = fmt::format("invalid args `{}` for command `{}`: {}", key, invocation.command, *problem);
            }
        }
        return !refusal;
    });
    // Checked before `result`, which after a refusal is only an empty placeholder.
    if (refusal) {
        return rejection(*refusal);
    }
    return result ? Reply{.ok = true, .json = std::move(*result)} : rejection(result.error());
}

std::string Commands::arguments_type(const Command& command, json::Schema& schema)
{
    std::string members;
    // Keys and parameters are walked in step. Keys `id` and `sha1s`, the second optional, give `{
    // id: A; sha1s?: B }`, where A and B are what the codecs return.
    for (auto key = command.keys_.begin(); const auto& [codec, optional] : command.body_.parameters) {
        members += fmt::format("{}{}{}: {}", members.empty() ? "" : "; ", *key++, optional ? "?" : "",
                               codec->typescript(schema));
    }
    return members.empty() ? "Record<string, never>" : fmt::format("{{ {} }}", members);
}

} // namespace q7::app
