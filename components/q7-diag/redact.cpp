#include "q7-diag/redact.hpp"

#include "q7-base/text.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-os/environment.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace q7::diag {

namespace {

constexpr std::array<std::string_view, 42> common_words{
    "public",    "default", "all",       "users",     "shared", "appdata", "local", "roaming", "desktop",
    "documents", "java",    "minecraft", "server",    "player", "steve",   "alex",  "null",    "true",
    "false",     "client",  "main",      "render",    "worker", "thread",  "game",  "world",   "user",
    "home",      "root",    "admin",     "test",      "info",   "warn",    "error", "debug",   "the",
    "and",       "you",     "new",       "localhost", "none",   "unknown"};
constexpr std::array<std::string_view, 13> token_words{"token", "player", "user",   "home",  "ip",   "ip6", "email",
                                                       "mac",   "host",   "server", "world", "data", "cred"};
constexpr std::array<std::string_view, 7> known_servers{
    "localhost",    "mojang.com",    "minecraft.net", "minecraftservices.com",
    "modrinth.com", "microsoft.com", "xboxlive.com"};

template <std::size_t n>
bool listed(const std::array<std::string_view, n>& words, std::string_view value)
{
    const auto lower = text::to_lower(value);
    return std::ranges::find(words, lower) != words.end();
}

/// The patterns of a redaction, compiled once for the process: they never change.
struct Patterns {
    Regex profile_path{
        R"((?i)((?:[A-Z]:)?(?:\\\\|\\|/)+(?:Users|Documents and Settings)(?:\\\\|\\|/)+|/home/|/Users/|/var/home/)([^\\/\s:;\]\)'"<>|*?]+))"};
    Regex account_variable{
        R"(\b(user\.name|USERNAME|USER|LOGNAME|COMPUTERNAME|HOSTNAME|USERDOMAIN)(\s*[=:]\s*)([^\s,;"'<]+))"};
    Regex folder_variable{
        R"((?i)\b(user\.home|USERPROFILE|HOME|APPDATA|LOCALAPPDATA|HOMEPATH|java\.io\.tmpdir|TEMP|TMP)(\s*[=:]\s*)([^\s,;"']+))"};
    Regex url_credentials{R"((?i)\b([a-z][a-z0-9+.\-]*://)[^\s/@:]+:[^\s/@]+@)"};
    Regex web_token{R"(\beyJ[A-Za-z0-9_\-]{6,}\.[A-Za-z0-9_\-]{6,}\.[A-Za-z0-9_\-]{4,})"};
    Regex own_token{R"(\bq7[a-z]?\.[A-Za-z0-9_\-]{10,}(?:\.[A-Za-z0-9_\-]{10,})?)"};
    Regex authorization{R"((?i)\b(Bearer|Basic)\s+[A-Za-z0-9._~+/=\-]{8,})"};
    Regex secret_argument{R"((?i)(--(?:accessToken|session|xuid|clientId|uuid|refreshToken|password)[\s=]+)(\S+))"};
    Regex secret_assignment{
        R"((?i)\b(access_?token|refresh_?token|client_?token|id_?token|auth_?token|token|session_?id|sessionid|password|passwd|pwd|secret|api_?key|apikey|authorization|cookie|private_?key|x-q7-[a-z\-]+|x-amz-(?:signature|credential|security-token))(["']?\s*[:=]\s*(?:Bearer\s+)?["']?)([^\s"',;}&<]{3,}))"};
    Regex long_secret{R"((?i)\b(token|key|secret)\b[^\n]{0,12}?\b([A-Za-z0-9_\-]{32,})\b)"};
    Regex email{R"((?i)\b[A-Z0-9._%+\-]+@[A-Z0-9.\-]+\.[A-Z]{2,}\b)"};
    Regex mac{R"((?i)\b(?:[0-9a-f]{2}[:-]){5}[0-9a-f]{2}\b)"};
    Regex ipv4{
        R"((^|[\s/(\[=,"'@<>:;|])((?:25[0-5]|2[0-4]\d|1?\d?\d)(?:\.(?:25[0-5]|2[0-4]\d|1?\d?\d)){3})($|[\s:/)\],"';<>?!&#|}]|\.(?:$|\s)))"};
    Regex ipv6{
        R"((?i)(^|[^0-9a-z:])((?:[0-9a-f]{1,4}:){7}[0-9a-f]{1,4}|(?:[0-9a-f]{1,4}:){1,7}:[0-9a-f]{1,4}(?::[0-9a-f]{1,4}){0,6}|::(?:[0-9a-f]{1,4}:){0,6}[0-9a-f]{1,4})($|[^0-9a-z:]))"};

    std::array<Regex, 9> players{
        Regex(R"((?i)--username[\s=]+([A-Za-z0-9_]{2,16})\b)"),
        Regex(R"((?i)Setting user:\s*([A-Za-z0-9_]{2,16})\b)"),
        Regex(R"((?i)UUID of player ([A-Za-z0-9_]{2,16})\b)"),
        Regex(R"(\b([A-Za-z0-9_]{2,16})\[/[^\]]{3,60}\] logged in with entity id)"),
        Regex(R"(\b([A-Za-z0-9_]{2,16}) logged in with entity id)"),
        Regex(R"(\b([A-Za-z0-9_]{2,16}) (?:joined|left) the game\b)"),
        Regex(R"((?i)\b(?:player_?name|username|profile_?name|nick)\s*["']?\s*[=:]\s*["']?([A-Za-z0-9_]{3,16})\b)"),
        Regex(R"(\[CHAT\] <([A-Za-z0-9_]{2,16})>)"),
        Regex(R"((?:^|\s)<([A-Za-z0-9_]{2,16})> )"),
    };
    std::array<Regex, 2> servers{
        Regex(R"((?i)Connecting to ([A-Za-z0-9][A-Za-z0-9.\-]{2,253})(?:[,: ]+\d{1,5})?)"),
        Regex(R"((?i)--(?:server|quickPlayMultiplayer)[\s=]+([A-Za-z0-9][A-Za-z0-9.\-]{2,253}))"),
    };
    std::array<Regex, 2> worlds{
        Regex(R"(ServerLevel\[([^\]\n]{1,64})\])"),
        Regex(R"x((?i)--quickPlaySingleplayer[\s=]+"?([^"\n]{1,64}?)"?(?:\s--|$))x"),
    };
};

const Patterns& patterns()
{
    static const Patterns compiled;
    return compiled;
}

bool host_names_itself(std::string_view variable)
{
    const auto lower = text::to_lower(variable);
    return lower == "computername" || lower == "hostname" || lower == "userdomain";
}

bool known_server(std::string_view host)
{
    const auto lower = text::to_lower(host);
    const auto under = [&](std::string_view known) {
        return lower == known || lower.ends_with("." + std::string(known));
    };
    return std::ranges::any_of(known_servers, under) || under(endpoints::maker_domain());
}

bool shared_profile(std::string_view name)
{
    const auto lower = text::to_lower(name);
    return lower == "public" || lower == "default" || lower == "shared";
}

std::string group(const Regex::Match& match, std::size_t n)
{
    return std::string(match[n]);
}

std::string each_match(const Regex& pattern, std::string_view text,
                       const std::function<std::string(const Regex::Match&)>& replace)
{
    return pattern.replace_all(text, replace);
}

bool is_hex_digest(std::string_view value)
{
    const auto length = value.size();
    return (length == 32 || length == 40 || length == 64 || length == 128) &&
           std::ranges::all_of(value, text::is_hex_digit);
}

/// A part of two characters with a letter in it makes the text an address; "12::34" stays a time or a ratio.
bool looks_like_address(std::string_view ipv6)
{
    if (ipv6 == "::1") {
        return false;
    }
    for (const auto part : text::split(ipv6, ":")) {
        if (part.size() > 2 || (part.size() == 2 && std::ranges::any_of(part, text::is_letter))) {
            return true;
        }
    }
    return false;
}

std::string without_trailing_separators(std::string_view path)
{
    return std::string(text::trim_end(path, "/\\"));
}

void replace_forms(std::string& text, std::string_view folder, std::string_view token)
{
    text = replace_ignoring_case(text, folder, token);
    text = replace_ignoring_case(text, text::replace_all(folder, "\\", "/"), token);
    text = replace_ignoring_case(text, text::replace_all(folder, "\\", "\\\\"), token);
}

std::optional<std::string> environment(const char* name)
{
    const char* value = std::getenv(name); // NOLINT(concurrency-mt-unsafe): read before any thread changes it
    return value != nullptr && text::is_valid_utf8(value) ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<std::string> real_path(const std::optional<std::string>& path)
{
    std::error_code error;
    const auto real = path ? fs::canonical(*path, error) : fs::path();
    return path && !error && real.native() != *path ? std::optional(real.native()) : std::nullopt;
}

} // namespace

Redactor::Redactor(std::optional<std::string> home, std::optional<std::string> user)
{
    if (home && home->size() >= 4) {
        home_ = std::move(home);
    }
    if (user && user->size() >= 2) {
        user_ = std::move(user);
    }
    patterns();
}

Redactor Redactor::from_system()
{
    auto home = environment("HOME");
    auto user = environment("USER");
    std::optional<std::string> account_home;
    std::optional<std::string> account_user;
    if (const auto account = os::user_account()) {
        account_home = account->home.native();
        account_user = account->name;
    }
    Redactor redactor(home ? home : account_home, user ? user : account_user);
    // The account database and the real paths may name what the environment hides behind another spelling.
    for (const auto& other : {account_user, user}) {
        if (other && other != redactor.user_) {
            redactor.add_literal(*other, "<user>");
        }
    }
    for (const auto& folder : {account_home, real_path(redactor.home_)}) {
        if (folder && folder != redactor.home_ && folder->size() >= 4) {
            redactor.literals_.emplace_back(*folder, "<home>");
        }
    }
    if (const auto host = environment("HOSTNAME")) {
        redactor.add_literal(*host, "<host>");
    }
    redactor.add_literal(os::system_info().host_name, "<host>");
    return redactor;
}

Redactor& Redactor::set_data_dir(std::string_view path)
{
    if (path.size() >= 4) {
        data_dir_ = without_trailing_separators(path);
        if (const auto real = real_path(*data_dir_)) {
            literals_.emplace_back(without_trailing_separators(*real), "<data>");
        }
    }
    return *this;
}

Redactor& Redactor::add_literal(std::string_view value, std::string_view token)
{
    if (text::char_count(value) > 2 && !listed(common_words, value)) {
        literals_.emplace_back(value, token);
    }
    return *this;
}

PrivateNames Redactor::find_names(std::string_view text) const
{
    const auto& all = patterns();
    PrivateNames names;
    for (const auto& match : all.profile_path.find_all(text)) {
        if (!shared_profile(match[2])) {
            add_private_name(names, match[2], "<user>");
        }
    }
    for (const auto& match : all.account_variable.find_all(text)) {
        add_private_name(names, match[3], host_names_itself(match[1]) ? "<host>" : "<user>");
    }
    for (const auto& pattern : all.players) {
        for (const auto& match : pattern.find_all(text)) {
            add_private_name(names, match[1], "<player>");
        }
    }
    for (const auto& pattern : all.servers) {
        for (const auto& match : pattern.find_all(text)) {
            if (!known_server(match[1])) {
                add_private_name(names, match[1], "<server>");
            }
        }
    }
    for (const auto& pattern : all.worlds) {
        for (const auto& match : pattern.find_all(text)) {
            add_private_name(names, text::trim(match[1]), "<world>");
        }
    }
    return names;
}

std::string Redactor::redact(std::string_view input, const PrivateNames& names) const
{
    const auto& all = patterns();
    std::string text(input);
    if (data_dir_) {
        replace_forms(text, *data_dir_, "<data>");
    }
    if (home_) {
        replace_forms(text, *home_, "<home>");
    }
    text = each_match(all.profile_path, text, [](const auto& match) {
        return shared_profile(match[2]) ? group(match, 0) : group(match, 1) + "<user>";
    });
    text = each_match(all.account_variable, text, [](const auto& match) {
        return group(match, 1) + group(match, 2) + (host_names_itself(match[1]) ? "<host>" : "<user>");
    });
    text = each_match(all.folder_variable, text, [](const auto& match) {
        const auto value = match[3];
        const bool done = value.starts_with('<') || value.contains("<user>") || value.contains("<home>");
        return done ? group(match, 0) : group(match, 1) + group(match, 2) + "<home>";
    });
    if (user_) {
        text = replace_word_ignoring_case(text, *user_, "<user>");
    }
    text = each_match(all.url_credentials, text, [](const auto& match) { return group(match, 1) + "<cred>@"; });
    text = each_match(all.web_token, text, [](const auto&) { return std::string("<token>"); });
    text = each_match(all.own_token, text, [](const auto&) { return std::string("<token>"); });
    text = each_match(all.authorization, text, [](const auto& match) { return group(match, 1) + " <token>"; });
    text = each_match(all.secret_argument, text, [](const auto& match) { return group(match, 1) + "<token>"; });
    text = each_match(all.secret_assignment, text,
                      [](const auto& match) { return group(match, 1) + group(match, 2) + "<token>"; });
    text = each_match(all.long_secret, text, [](const auto& match) {
        return is_hex_digest(match[2]) ? group(match, 0) : text::replace_all(match[0], match[2], "<token>");
    });
    text = each_match(all.email, text, [](const auto&) { return std::string("<email>"); });
    text = each_match(all.mac, text, [](const auto&) { return std::string("<mac>"); });
    for (int pass = 0; pass < 2; ++pass) {
        text = each_match(all.ipv4, text, [](const auto& match) {
            const auto address = match[2];
            return address == "0.0.0.0" || address == "127.0.0.1" ? group(match, 0)
                                                                  : group(match, 1) + "<ip>" + group(match, 3);
        });
    }
    for (int pass = 0; pass < 2; ++pass) {
        text = each_match(all.ipv6, text, [](const auto& match) {
            return looks_like_address(match[2]) ? group(match, 1) + "<ip6>" + group(match, 3) : group(match, 0);
        });
    }
    auto longest_first = names;
    std::ranges::stable_sort(longest_first,
                             [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [name, token] : longest_first) {
        text = replace_word_ignoring_case(text, name, token);
    }
    return text;
}

std::string Redactor::redact_log(std::string_view text) const
{
    auto names = find_names(text);
    names.insert(names.end(), literals_.begin(), literals_.end());
    return redact(text, names);
}

void add_private_name(PrivateNames& names, std::string_view value, std::string_view token)
{
    if (text::char_count(value) < 3 || value.starts_with('<') || listed(common_words, value) ||
        listed(token_words, value)) {
        return;
    }
    const bool known = std::ranges::any_of(names, [&](const auto& entry) {
        return entry.first.size() == value.size() && text::equals_ignore_case(entry.first, value);
    });
    if (!known) {
        names.emplace_back(value, token);
    }
}

std::string replace_ignoring_case(std::string_view text, std::string_view needle, std::string_view token)
{
    if (needle.empty()) {
        return std::string(text);
    }
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = 0; at + needle.size() <= text.size();) {
        if (text::equals_ignore_case(text.substr(at, needle.size()), needle)) {
            out.append(text.substr(from, at - from)).append(token);
            at += needle.size();
            from = at;
        } else {
            ++at;
        }
    }
    return out.append(text.substr(from));
}

std::string replace_word_ignoring_case(std::string_view text, std::string_view name, std::string_view token)
{
    if (text::char_count(name) < 2) {
        return std::string(text);
    }
    const auto pattern = Regex::compile("(?i)(^|[^A-Za-z0-9_])" + Regex::escape(name) + "($|[^A-Za-z0-9_])");
    if (!pattern) {
        return std::string(text);
    }
    std::string out(text);
    for (int pass = 0; pass < 2; ++pass) {
        out = pattern->replace_all(
            out, [&](const Regex::Match& match) { return group(match, 1) + std::string(token) + group(match, 2); });
    }
    return out;
}

} // namespace q7::diag
