#include "q7-base/encoding.hpp"
#include "q7-os/tcp.hpp"
#include "q7-skin/agent.hpp"
#include "q7-skin/ygg_server.hpp"
#include "tests/support/expect.hpp"
#include "tests/support/files.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>

namespace q7::skin {
namespace {

using q7::test::must;
using namespace std::literals;

/// Checks a signature as the game does, from the published PEM alone.
bool verifies(std::string_view pem, std::string_view data, std::string_view signature)
{
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool ok =
        key != nullptr && EVP_DigestVerifyInit(context, nullptr, EVP_sha1(), nullptr, key) == 1 &&
        EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                         reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    BIO_free(bio);
    return ok;
}

class Ygg : public testing::Test {
protected:
    static SigningKey& key()
    {
        static auto made = must(SigningKey::load_or_create(keys.path()));
        return made;
    }

    YggState& state()
    {
        if (!state_) {
            state_.reset(new YggState{.name = "Steve",
                                      .id = "0f8fad5bd9cb469fa16570867728950e",
                                      .skin = ServedTexture{"aa", "skin-bytes", true},
                                      .access_token = "token",
                                      .key = key(),
                                      .public_key_pem = key().public_pem(),
                                      .public_key_der_b64 = to_base64(key().public_der()),
                                      .base_url = "http://127.0.0.1:1"});
        }
        return *state_;
    }

    YggResponse ask(std::string method, std::string target, std::string body = {})
    {
        return route_ygg_request(ygg_request_of({std::move(method), std::move(target)}, std::move(body)), state());
    }

    static inline q7::test::TempDir keys;
    std::unique_ptr<YggState> state_;
};

TEST_F(Ygg, TheKeyIsKeptPrivatelyAndReused)
{
    const auto file = keys / "ygg-key.der";
    key();
    struct stat info{};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    const auto stored = q7::test::read(file);
    EXPECT_OK(SigningKey::from_pkcs8(stored));
    must(SigningKey::load_or_create(keys.path()));
    EXPECT_EQ(q7::test::read(file), stored);

    q7::test::TempDir other;
    q7::test::write(other / "ygg-key.der", "random bytes");
    must(SigningKey::load_or_create(other.path()));
    EXPECT_OK(SigningKey::from_pkcs8(q7::test::read(other / "ygg-key.der")));
    EXPECT_EQ(q7::test::files_below(other.path()), std::vector<std::string>{"ygg-key.der"});
}

TEST_F(Ygg, SignsTheTexturesThatItServes)
{
    const auto answer = ask("GET", "/sessionserver/session/minecraft/profile/0F8FAD5B-D9CB-469F-A165-70867728950E"
                                   "?unsigned=false&unsigned=true");
    ASSERT_EQ(answer.status, 200);
    const auto profile = must(json::parse_tree(answer.body));
    const auto& property = profile["properties"][0];
    const auto value = std::string(*property["value"].text());
    const auto signature = from_base64(*property["signature"].text()).value_or("");
    EXPECT_EQ(signature.size(), 256);
    const auto metadata = must(json::parse_tree(ask("GET", "/").body));
    EXPECT_TRUE(verifies(*metadata["signaturePublickey"].text(), value, signature));

    const auto payload = must(json::parse_tree(from_base64(value).value_or("")));
    EXPECT_EQ(payload["textures"]["SKIN"]["url"].text(), "http://127.0.0.1:1/textures/aa");
    EXPECT_EQ(payload["textures"]["SKIN"]["metadata"]["model"].text(), "slim");
    EXPECT_EQ(payload["textures"].find("CAPE"), nullptr);
    EXPECT_EQ(payload["signatureRequired"].boolean(), true);

    for (const auto* const query : {"", "?unsigned=true", "?unsigned=FALSE"}) {
        const auto plain = must(json::parse_tree(
            ask("GET", "/sessionserver/session/minecraft/profile/0f8fad5bd9cb469fa16570867728950e"s + query).body));
        EXPECT_EQ(plain["properties"][0].find("signature"), nullptr) << query;
    }
}

TEST_F(Ygg, AnswersTheRoutesOfTheGame)
{
    struct Case {
        std::string method, target;
        int status;
        std::string_view body = {};
    };
    const Case cases[] = {
        {"GET", "", 200},
        {"HEAD", "/", 405},
        {"PUT", "/nowhere", 405},
        {"GET", "/nowhere", 404, R"({"error":"Not Found","errorMessage":"Not Found"})"},
        {"GET", "/textures/aa", 200, "skin-bytes"},
        {"GET", "/textures/bb", 404, ""},
        {"GET", "/sessionserver/session/minecraft/profile/00000000000000000000000000000000", 204, ""},
        {"GET", "/api/users/profiles/minecraft/STEVE", 200,
         R"({"id":"0f8fad5bd9cb469fa16570867728950e","name":"Steve"})"},
        {"GET", "/minecraftservices/publickeys/", 200},
        {"GET", "/minecraftservices/privacy/blocklist", 200, R"({"blockedProfiles":[]})"},
        {"POST", "/authserver/authenticate", 403,
         R"({"error":"ForbiddenOperationException","errorMessage":"Login is handled by the launcher."})"},
        {"POST", "/authserver/validate", 403},
        {"POST", "/api/profiles/minecraft", 200, "[]"},
    };
    for (const auto& [method, target, status, body] : cases) {
        const auto answer = ask(method, target);
        EXPECT_EQ(answer.status, status) << method << " " << target;
        if (!body.empty() || status == 204) {
            EXPECT_EQ(answer.body, body) << method << " " << target;
        }
    }
    const auto names = R"(["a","b","c","d","e","f","g","h","i","j","steve"])";
    EXPECT_EQ(ask("POST", "/api/profiles/minecraft", names).body, "[]");
    EXPECT_EQ(ask("POST", "/authserver/validate", R"({"accessToken":"token"})").status, 204);
}

TEST_F(Ygg, AJoinIsCheckedWithinItsTime)
{
    const auto join = [&](std::string_view token) {
        return ask("POST", "/sessionserver/session/minecraft/join",
                   fmt::format(R"({{"accessToken":"{}","selectedProfile":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
                               R"("serverId":"abc"}})",
                               token))
            .status;
    };
    const auto check = [&](std::string_view server) {
        return ask("GET", fmt::format("/sessionserver/session/minecraft/hasJoined?username=sTEVE&serverId={}", server))
            .status;
    };
    EXPECT_EQ(check("abc"), 204);
    EXPECT_EQ(join("token"), 204);
    EXPECT_EQ(join("wrong"), 403);
    EXPECT_EQ(check("abc"), 200) << "a refused join keeps the one before it";
    EXPECT_EQ(check("abd"), 204);
    state().join.lock()->value().at -= 31s;
    EXPECT_EQ(check("abc"), 204);
}

TEST(YggRequests, AreReadWithinTheirLimits)
{
    EXPECT_EQ(parse_ygg_head("GET / HTTP/1.1\r\nContent-Length: +12")->length, 12);
    EXPECT_EQ(parse_ygg_head("POST /x HTTP/1.1\r\ncontent-length: 3\r\nContent-Length: 5")->length, 5);
    for (const auto* const head : {"GET", "GET / HTTP/1.1\r\nContent-Length: -0", "GET / HTTP/1.1\r\nContent-Length: +",
                                   "GET / HTTP/1.1\r\nContent-Length: 99999999999999999999999", "GET /\xff HTTP/1.1"}) {
        EXPECT_FALSE(parse_ygg_head(head)) << head;
    }
    const auto request = ygg_request_of({"GET", "/a%2Bb+c%?x=1%41&&flag&y=a=b"}, "");
    EXPECT_EQ(request.path, "/a+b c%");
    EXPECT_EQ(request.query,
              (std::vector<std::pair<std::string, std::string>>{{"x", "1A"}, {"flag", ""}, {"y", "a=b"}}));
}

/// Steve's server, started for each test.
class SkinServers : public testing::Test {
protected:
    /// All that comes until the server hangs up.
    static Result<std::string> answer_of(os::Stream& connection)
    {
        std::string answer;
        for (auto piece = TRY(connection.read_some(os::Wait::at_most(5s))); !piece.empty();
             piece = TRY(connection.read_some(os::Wait::at_most(5s)))) {
            answer += piece;
        }
        return answer;
    }

    Result<std::string> exchange(std::string_view bytes) const
    {
        auto connection = TRY(os::connect_loopback(port, os::Wait::at_most(5s)));
        TRY(connection.write(bytes, os::Wait::at_most(5s)));
        return answer_of(connection);
    }

    q7::test::TempDir home;
    SigningKey key = must(SigningKey::load_or_create(home.path()));
    std::unique_ptr<SkinServer> server =
        must(SkinServer::start({"Steve", "0f8fad5b-d9cb-469f-a165-70867728950e"}, key, home / "game.skin.txt", "1.0"));
    std::uint16_t port = static_cast<std::uint16_t>(std::stoi(server->state().base_url.substr(17)));
};

TEST_F(SkinServers, ServeOnLoopbackUntilStopped)
{
    // Taken before the others, which are accepted in turn, it is half-asked now and finished after the server's end.
    auto late = must(os::connect_loopback(port, os::Wait::at_most(5s)));
    must(late.write("GET /minecraftservices/privacy/blocklist HTTP/1.1\r\n", os::Wait::at_most(5s)));
    const auto answer = must(exchange("GET /minecraftservices/minecraft/profile HTTP/1.1\r\n\r\n"));
    EXPECT_THAT(answer, testing::StartsWith("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"));
    EXPECT_THAT(answer,
                testing::EndsWith(R"({"capes":[],"id":"0f8fad5bd9cb469fa16570867728950e","name":"Steve","skins":[]})"));
    EXPECT_THAT(must(exchange("POST / HTTP/1.1\r\nContent-Length: 65537\r\n\r\n")),
                testing::StartsWith("HTTP/1.1 400 Bad Request\r\n"));
    EXPECT_THAT(must(exchange(std::string(20000, 'a'))), testing::StartsWith("HTTP/1.1 400 Bad Request\r\n"));
    // What follows the head that is refused is read, or closing would reset the connection before the answer came.
    EXPECT_THAT(must(exchange("POST / HTTP/1.1\r\nContent-Length: 65537\r\n\r\n" + std::string(65537, 'b'))),
                testing::StartsWith("HTTP/1.1 400 Bad Request\r\n"));
    EXPECT_THAT(must(exchange(std::string(400000, 'a'))), testing::StartsWith("HTTP/1.1 400 Bad Request\r\n"));
    const auto long_path = std::string(16000, 'p');
    EXPECT_THAT(must(exchange(fmt::format("GET /{} HTTP/1.1\r\n\r\n", long_path))),
                testing::StartsWith("HTTP/1.1 404 Not Found\r\n"));

    server->stop();
    EXPECT_FAILS(os::connect_loopback(port, os::Wait::at_most(5s)), ErrorCode::io);
    const auto log = q7::test::read(home / "game.skin.txt");
    EXPECT_THAT(log, testing::HasSubstr(" listening http://127.0.0.1:"));
    EXPECT_THAT(log, testing::HasSubstr(" GET /minecraftservices/minecraft/profile -> 200\n"));
    EXPECT_THAT(log, testing::HasSubstr(fmt::format(" GET /{}… -> 404\n", long_path.substr(0, 511))));
    EXPECT_THAT(log, testing::EndsWith(" stopped (port closed)\n"));

    server.reset();
    must(late.write("\r\n", os::Wait::at_most(5s)));
    const auto rest = must(answer_of(late));
    EXPECT_THAT(rest, testing::StartsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_THAT(rest, testing::EndsWith(R"({"blockedProfiles":[]})"));
}

TEST_F(SkinServers, HangUpOnConnectionsBeyondTheirBound)
{
    std::vector<os::Stream> held;
    for (std::size_t n = 0; n < most_open_connections; ++n) {
        held.push_back(must(os::connect_loopback(port, os::Wait::at_most(5s))));
        must(held.back().write("GET / HTTP/1.1\r\n", os::Wait::at_most(5s)));
    }
    auto extra = must(os::connect_loopback(port, os::Wait::at_most(5s)));
    EXPECT_EQ(must(answer_of(extra)), "");

    must(held.front().write("\r\n", os::Wait::at_most(5s)));
    EXPECT_THAT(must(answer_of(held.front())), testing::StartsWith("HTTP/1.1 200 OK\r\n"));
    // Its room is free once its thread has let go of it, a moment after the answer.
    std::string later;
    while (later.empty()) {
        // One that comes before is hung up on, and a request it had sent by then makes that a reset.
        auto connection = must(os::connect_loopback(port, os::Wait::at_most(5s)));
        if (connection.write("GET / HTTP/1.1\r\n\r\n", os::Wait::at_most(5s))) {
            later = answer_of(connection).value_or("");
        }
    }
    EXPECT_THAT(later, testing::StartsWith("HTTP/1.1 200 OK\r\n"));
}

TEST(SkinServerLogs, KeepOneGamesRequestsWithinTheirBound)
{
    q7::test::TempDir home;
    SkinServerLog log(home / "game.skin.txt");
    log.note("listening http://127.0.0.1:1");
    const std::string target(SkinServerLog::most_target_bytes, 'p');
    for (std::uint64_t n = 0; n <= SkinServerLog::most_request_bytes / target.size(); ++n) {
        log.request("GET", target, 404);
    }
    log.note("stopped (port closed)");

    const auto text = q7::test::read(home / "game.skin.txt");
    EXPECT_GT(text.size(), SkinServerLog::most_request_bytes - 1 * KiB);
    EXPECT_LT(text.size(), SkinServerLog::most_request_bytes + 1 * KiB);
    const auto full = text.find(" the log is full: further requests are not logged\n");
    ASSERT_NE(full, std::string::npos);
    EXPECT_EQ(text.find(" -> 404\n", full), std::string::npos);
    EXPECT_THAT(text, testing::EndsWith(" stopped (port closed)\n"));
}

TEST(SkinServerLogs, ShowControlCharactersEscaped)
{
    q7::test::TempDir home;
    SkinServerLog log(home / "game.skin.txt");
    log.request("GET\t", "/a\r\n12:00:00.000 GET /forged\x7f\u0085 -> 200", 404);

    const auto text = q7::test::read(home / "game.skin.txt");
    EXPECT_THAT(text, testing::EndsWith(" GET%09 /a%0D%0A12:00:00.000 GET /forged%7F%C2%85 -> 200 -> 404\n"));
    EXPECT_EQ(std::ranges::count(text, '\n'), 1);
}

TEST(Agents, GoBeforeTheMainClassAndCarryTheToken)
{
    std::vector<std::string> args{"-Xmx2G",        "-cp", "a.jar",      "net.Main", "--username", "Steve",
                                  "--accessToken", "0",   "--userType", "legacy",   "--session"};
    must(inject_agent(args, "net.Main", "/d/agent.jar", "http://127.0.0.1:9", "bWV0YQ==", "secret"));
    EXPECT_EQ(args,
              (std::vector<std::string>{"-Xmx2G", "-cp", "a.jar", "-javaagent:/d/agent.jar=http://127.0.0.1:9",
                                        "-Dauthlibinjector.yggdrasil.prefetched=bWV0YQ==", "net.Main", "--username",
                                        "Steve", "--accessToken", "secret", "--userType", "mojang", "--session"}));
    auto unchanged = args;
    EXPECT_FAILS(inject_agent(unchanged, "other.Main", "/d/agent.jar", "", "", ""), ErrorCode::other,
                 "main class not found in the command");
    EXPECT_EQ(unchanged, args);
    EXPECT_FAILS(inject_agent(unchanged, "net.Main", "/home/a=b/agent.jar", "", "", ""), ErrorCode::unsafe_path);
    EXPECT_EQ(unchanged, args);
}

} // namespace
} // namespace q7::skin
