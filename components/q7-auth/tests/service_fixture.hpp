#pragma once

#include "q7-auth/manager.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"
#include "tests/support/http_server.hpp"

namespace q7::auth {

using test::HttpReply;
using test::must;

/// A manager whose service is a local server: grants are "POST /", and the API lies under "/q7/".
struct ServiceTest : testing::Test {
    static constexpr Uid uid = 42;
    static constexpr auto profile_json = R"({"uuid":"0123456789ABCDEF0123456789abcdef","name":"Alex"})";

    /// The `n`th pair of tokens: "refresh-<n>" and "access-<n>".
    static HttpReply granted(int n, int expires_in = 900)
    {
        return {.body = json::compact(json::Value(json::Object{{"ok", true},
                                                               {"uid", "42"},
                                                               {"refresh_token", "refresh-" + std::to_string(n)},
                                                               {"access", "access-" + std::to_string(n)},
                                                               {"expires_in", expires_in},
                                                               {"display_name", "Alex A."}}))};
    }

    Entry account() const { return must(manager.store().read()).accounts.at(0); }

    /// Each grant that was asked for, with the refresh token that came with it.
    std::vector<std::string> grants() const
    {
        std::vector<std::string> asked;
        for (const auto& request : server.requests("POST /")) {
            const auto form = must(json::parse(request.body, "form"));
            asked.push_back(request.query.at("q7id") + " " + std::string(form["refresh_token"].text().value_or("-")));
        }
        return asked;
    }

    test::HttpServer server;
    test::TempDir home;
    test::ScopedEnv environment[4] = {{"Q7_WWW_URL", server.url()},
                                      {"Q7_ID_URL", server.url("//")},
                                      {"Q7_SECRET_FILE", "1"},
                                      {"Q7_Q7ID_RETRY_MS", "0"}};
    AccountManager manager{home.path(), net::HttpClient()};
};

} // namespace q7::auth
