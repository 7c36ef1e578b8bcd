#include "app/tests/test_app.hpp"

#include <algorithm>
#include <future>

namespace q7::app {

std::vector<json::Value> FakeDesktop::events(std::string_view event) const
{
    std::vector<json::Value> payloads;
    for (const auto& [name, payload] : events_.copy()) {
        if (name == event) {
            payloads.push_back(test::must(json::parse(payload, name)));
        }
    }
    return payloads;
}

void FakeDesktop::emit(std::string_view event, std::string json)
{
    if (on_emit) {
        on_emit(event, json);
    }
    events_.lock()->emplace_back(event, std::move(json));
}

Reply TestApp::invoke(Invocation invocation, const Commands& commands)
{
    std::promise<Reply> promise;
    auto reply = promise.get_future();
    commands.invoke(app, std::move(invocation),
                    [promise = std::move(promise)](Reply given) mutable { promise.set_value(std::move(given)); });
    return reply.get();
}

Result<json::Value> TestApp::call(std::string command, const json::Value& args)
{
    const auto reply = invoke({std::move(command), std::string(main_window_label), json::compact(args)});
    if (reply.ok) {
        return json::parse(reply.json, "reply");
    }
    return std::unexpected(
        json::parse<ErrorInfo>(reply.json, "reply").value_or(ErrorInfo(ErrorCode::parse, reply.json)));
}

TaskInfo TestApp::finished(JobId id)
{
    TaskInfo found;
    EXPECT_TRUE(test::eventually([&] {
        for (const auto& event : desktop.events(task_event.name)) {
            if (event["id"].u64() == id) {
                found = test::must(json::read<TaskInfo>(event, "event"));
            }
        }
        return !found.active();
    }));
    return found;
}

} // namespace q7::app
