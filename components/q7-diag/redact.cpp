/*
 * Replaces personal values in text with fixed tokens such as "<user>" or "<ip>". One search with a
 * set of all expressions tells which of them occur; that result decides which single expressions
 * run, both to collect names and to replace. Folders go first, then paths and variables, secrets
 * and addresses, and the collected names last, because each step works on the text that the
 * earlier ones left. Only redact_log adds the redactor's own literals to the names found.
 */
#include "q7-diag/redact.hpp"

#include "q7-base/regex.hpp"
#include "q7-base/text.hpp"
#include "q7-model/endpoints.hpp"
#include "q7-os/environment.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace q7::diag {

namespace {

// Values too ordinary to be replaced as a name: a player called "server" would otherwise blank
// that word throughout a log. Entries must be lower case, because listed() folds only the value it
// looks up.
constexpr std::array<std::string_view, 42> common_words{
    "public",    "default", "all",       "users",     "shared", "appdata", "local", "roaming", "desktop",
    "documents", "java",    "minecraft", "server",    "player", "steve",   "alex",  "null",    "true",
    "false",     "client",  "main",      "render",    "worker", "thread",  "game",  "world",   "user",
    "home",      "root",    "admin",     "test",      "info",   "warn",    "error", "debug",   "the",
    "and",       "you",     "new",       "localhost", "none",   "unknown"};
// Names are replaced after the tokens are in place, and "<" is no word character, so a player
// called "email" would turn "<email>" into "<<player>>". add_private_name refuses these words for
// that reason.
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

// The expressions of a redaction, in the order in which they are applied.
constexpr std::array<std::string_view, 27> expressions{
    R"((?i)((?:[A-Z]:)?(?:\\\\|\\|/)+(?:Users|Documents and Settings)(?:\\\\|\\|/)+|/home/|/Users/|/var/home/)([^\\/\s:;\]\)'"<>|*?]+))",
    R"(\b(user\.name|USERNAME|USER|LOGNAME|COMPUTERNAME|HOSTNAME|USERDOMAIN)(\s*[=:]\s*)([^\s,;"'<]+))",
    R"((?i)\b(user\.home|USERPROFILE|HOME|APPDATA|LOCALAPPDATA|HOMEPATH|java\.io\.tmpdir|TEMP|TMP)(\s*[=:]\s*)([^\s,;"']+))",
    R"((?i)\b([a-z][a-z0-9+.\-]*://)[^\s/@:]+:[^\s/@]+@)",
    R"(\beyJ[A-Za-z0-9_\-]{6,}\.[A-Za-z0-9_\-]{6,}\.[A-Za-z0-9_\-]{4,})",
    R"(\bq7[a-z]?\.[A-Za-z0-9_\-]{10,}(?:\.[A-Za-z0-9_\-]{10,})?)",
    R"((?i)\b(Bearer|Basic)\s+[A-Za-z0-9._~+/=\-]{8,})",
    R"((?i)(--(?:accessToken|session|xuid|clientId|uuid|refreshToken|password)[\s=]+)(\S+))",
    R"((?i)\b(access_?token|refresh_?token|client_?token|id_?token|auth_?token|token|session_?id|sessionid|password|passwd|pwd|secret|api_?key|apikey|authorization|cookie|private_?key|x-q7-[a-z\-]+|x-amz-(?:signature|credential|security-token))(["']?\s*[:=]\s*(?:Bearer\s+)?["']?)([^\s"',;}&<]{3,}))",
    R"((?i)\b(token|key|secret)\b[^\n]{0,12}?\b([A-Za-z0-9_\-]{32,})\b)",
    R"((?i)\b[A-Z0-9._%+\-]+@[A-Z0-9.\-]+\.[A-Z]{2,}\b)",
    R"((?i)\b(?:[0-9a-f]{2}[:-]){5}[0-9a-f]{2}\b)",
    R"((^|[\s/(\[=,"'@<>:;|])((?:25[0-5]|2[0-4]\d|1?\d?\d)(?:\.(?:25[0-5]|2[0-4]\d|1?\d?\d)){3})($|[\s:/)\],"';<>?!&#|}]|\.(?:$|\s)))",
    R"((?i)(^|[^0-9a-z:])((?:[0-9a-f]{1,4}:){7}[0-9a-f]{1,4}|(?:[0-9a-f]{1,4}:){1,7}:[0-9a-f]{1,4}(?::[0-9a-f]{1,4}){0,6}|::(?:[0-9a-f]{1,4}:){0,6}[0-9a-f]{1,4})($|[^0-9a-z:]))",
    R"((?i)--username[\s=]+([A-Za-z0-9_]{2,16})\b)",
    R"((?i)Setting user:\s*([A-Za-z0-9_]{2,16})\b)",
    R"((?i)UUID of player ([A-Za-z0-9_]{2,16})\b)",
    R"(\b([A-Za-z0-9_]{2,16})\[/[^\]]{3,60}\] logged in with entity id)",
    R"(\b([A-Za-z0-9_]{2,16}) logged in with entity id)",
    R"(\b([A-Za-z0-9_]{2,16}) (?:joined|left) the game\b)",
    R"((?i)\b(?:player_?name|username|profile_?name|nick)\s*["']?\s*[=:]\s*["']?([A-Za-z0-9_]{3,16})\b)",
    R"(\[CHAT\] <([A-Za-z0-9_]{2,16})>)",
    R"((?:^|\s)<([A-Za-z0-9_]{2,16})> )",
    R"((?i)Connecting to ([A-Za-z0-9][A-Za-z0-9.\-]{2,253})(?:[,: ]+\d{1,5})?)",
    R"((?i)--(?:server|quickPlayMultiplayer)[\s=]+([A-Za-z0-9][A-Za-z0-9.\-]{2,253}))",
    R"(ServerLevel\[([^\]\n]{1,64})\])",
    R"x((?i)--quickPlaySingleplayer[\s=]+"?([^"\n]{1,64}?)"?(?:\s--|$))x",
};

// Indexes into expressions, and so into Patterns::each and the flags that the set search returns.
// The enumerators must keep the order of the strings.
enum Step : std::size_t {
    profile_path,
    account_variable,
    folder_variable,
    url_credentials,
    web_token,
    own_token,
    authorization,
    secret_argument,
    secret_assignment,
    long_secret,
    email,
    mac,
    ipv4,
    ipv6,
    first_player,
    // With first_player at 14, the players take 14 to 22, the servers 23 and 24, the worlds 25 and
    // 26, and steps is 27, the size of expressions. An expression added to a group needs its
    // offset raised here.
    first_server = first_player + 9,
    first_world = first_server + 2,
    steps = first_world + 2,
};

/// Compiled once for the process: they never change. Most of them find nothing in a given log, which one pass of
/// the set tells before any of them is run.
struct Patterns {
    std::vector<Regex> each;
    RegexSet any{std::vector<std::string_view>(expressions.begin(), expressions.end())};

    Patterns()
    {
        for (const auto expression : expressions) {
            each.emplace_back(expression);
        }
    }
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
    // The dot keeps a mere ending from counting: "api.mojang.com" is under "mojang.com",
    // "notmojang.com" is not.
    const auto under = [&](std::string_view known) {
        return lower == known || lower.ends_with("." + std::string(known));
    };
    return std::ranges::any_of(known_servers, under) || under(endpoints::maker_domain());
}

// Profile folders that belong to no one person. find_names and replace_paths both ask, so
// "C:\Users\Public" stays and "Public" is not collected as a name.
bool shared_profile(std::string_view name)
{
    const auto lower = text::to_lower(name);
    return lower == "public" || lower == "default" || lower == "shared";
}

std::string group(const Regex::Match& match, std::size_t n)
{
    return std::string(match[n]);
}

// At two hex digits a byte these are digests of 16, 20, 32 and 64 bytes. replace_secrets uses this
// to leave a hash that follows a word such as "key".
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

// The same characters stand in the expression of replace_word_folding_case; change both, or the
// two ways of replacing a name would disagree on where a word ends.
bool is_word_char(char c)
{
    return text::is_alnum(c) || c == '_';
}

/// Each occurrence, ignoring the case of ASCII letters; as a word, only where no letter, digit or "_" touches it.
std::string replace_found(std::string_view text, std::string_view needle, std::string_view token, bool as_word)
{
    // An empty needle is found at every position without moving on, so the loop below would never
    // end.
    if (needle.empty()) {
        return std::string(text);
    }
    const auto haystack = text::to_lower(text);
    const auto wanted = text::to_lower(needle);
    std::string out;
    std::size_t copied = 0;
    for (auto at = haystack.find(wanted); at != std::string::npos; at = haystack.find(wanted, at)) {
        const auto end = at + wanted.size();
        const bool bounded =
            !as_word || ((at == 0 || !is_word_char(text[at - 1])) && (end == text.size() || !is_word_char(text[end])));
        if (!bounded) {
            // One step only, since a bounded occurrence may begin inside the one just refused:
            // with "a-a" in "xa-a-a" the second one counts.
            ++at;
            continue;
        }
        // In "hi Bob!" the needle "bob" is found at 3 and ends at 6: "hi " and the token are
        // written here, and "!" follows after the loop.
        out.append(text.substr(copied, at - copied)).append(token);
        copied = at = end;
    }
    return copied == 0 ? std::string(text) : out.append(text.substr(copied));
}

/// As the expressions' "(?i)" does: ASCII letters fold among themselves, but for "k" and "s", which the Kelvin sign
/// and the long s fold to as well.
bool folds_like_ascii(std::string_view name, std::string_view text)
{
    // False makes redact use an expression instead of the byte search, which would miss "É" for
    // "é", or a Kelvin sign in the text for the "k" of a name.
    return text::is_ascii(name) && !text.contains("\u212A") && !text.contains("\u017F");
}

/// A name in any case that the expressions know, where no ASCII letter, digit or "_" touches it. A name too large to
/// compile is left.
std::string replace_word_folding_case(std::string_view text, std::string_view name, std::string_view token)
{
    const auto word = Regex::compile("(?i)(^|[^A-Za-z0-9_])" + Regex::escape(name) + "($|[^A-Za-z0-9_])");
    const auto replacement = [&](const Regex::Match& match) { return group(match, 1).append(token) + group(match, 2); };
    std::string out(text);
    // The second pass takes the occurrence whose leading character the first one used up.
    for (int round = 0; word && round < 2; ++round) {
        // In "Zoé Zoé" the first match takes the space as well, so the second name has no
        // character left before it until the next round, which sees "<player> Zoé".
        out = word->replace_all(out, replacement);
    }
    return out;
}

std::string without_trailing_separators(std::string_view path)
{
    return std::string(text::trim_end(path, "/\\"));
}

// None when the variable is unset or not valid UTF-8. A variable set to nothing counts as present,
// with an empty value.
std::optional<std::string> environment(const char* name)
{
    const char* value = std::getenv(name); // NOLINT(concurrency-mt-unsafe): read before any thread changes it
    return value != nullptr && text::is_valid_utf8(value) ? std::optional<std::string>(value) : std::nullopt;
}

// The path with its links resolved, given only when it differs: where "/home" links to
// "/var/home", "/home/ann" gives "/var/home/ann". None also when there is no path or it can't be
// resolved, as for a folder that doesn't exist.
std::optional<std::string> real_path(const std::optional<std::string>& path)
{
    std::error_code error;
    const auto real = path ? fs::canonical(*path, error) : fs::path();
    return path && !error && real.native() != *path ? std::optional(real.native()) : std::nullopt;
}

// Runs one expression over the text in place, unless the set search did not find it. The callback
// gives the replacement for the whole match, so it must repeat the groups that are to stay;
// returning group 0 leaves the match as it was.
void pass(std::string& text, const std::vector<bool>& present, std::size_t step,
          const std::function<std::string(const Regex::Match&)>& replace)
{
    if (present[step]) {
        text = patterns().each[step].replace_all(text, replace);
    }
}

void replace_paths(std::string& text, const std::vector<bool>& present)
{
    // This must precede folder_variable: "HOME=/home/ann" first becomes "HOME=/home/<user>", and
    // the check for "<user>" below then keeps the rest of the path readable.
    pass(text, present, profile_path,
         [](const auto& match) { return shared_profile(match[2]) ? group(match, 0) : group(match, 1) + "<user>"; });
    pass(text, present, account_variable, [](const auto& match) {
        return group(match, 1) + group(match, 2) + (host_names_itself(match[1]) ? "<host>" : "<user>");
    });
    pass(text, present, folder_variable, [](const auto& match) {
        const auto value = match[3];
        const bool done = value.starts_with('<') || value.contains("<user>") || value.contains("<home>");
        return done ? group(match, 0) : group(match, 1) + group(match, 2) + "<home>";
    });
}

void replace_secrets(std::string& text, const std::vector<bool>& present)
{
    pass(text, present, url_credentials, [](const auto& match) { return group(match, 1) + "<cred>@"; });
    pass(text, present, web_token, [](const auto&) { return std::string("<token>"); });
    pass(text, present, own_token, [](const auto&) { return std::string("<token>"); });
    pass(text, present, authorization, [](const auto& match) { return group(match, 1) + " <token>"; });
    pass(text, present, secret_argument, [](const auto& match) { return group(match, 1) + "<token>"; });
    pass(text, present, secret_assignment,
         [](const auto& match) { return group(match, 1) + group(match, 2) + "<token>"; });
    // Only group 2, the long run itself, is replaced, so the word before it and the characters
    // between them stay.
    pass(text, present, long_secret, [](const auto& match) {
        return is_hex_digest(match[2]) ? group(match, 0) : text::replace_all(match[0], match[2], "<token>");
    });
    pass(text, present, email, [](const auto&) { return std::string("<email>"); });
    pass(text, present, mac, [](const auto&) { return std::string("<mac>"); });
}

void replace_addresses(std::string& text, const std::vector<bool>& present)
{
    // A match takes the character after the address, which the next address needs before it. Of
    // two addresses with one space between them, the first round replaces the first, and the
    // second round the other.
    for (int round = 0; round < 2; ++round) {
        pass(text, present, ipv4, [](const auto& match) {
            const auto address = match[2];
            return address == "0.0.0.0" || address == "127.0.0.1" ? group(match, 0)
                                                                  : group(match, 1) + "<ip>" + group(match, 3);
        });
    }
    for (int round = 0; round < 2; ++round) {
        pass(text, present, ipv6, [](const auto& match) {
            return looks_like_address(match[2]) ? group(match, 1) + "<ip6>" + group(match, 3) : group(match, 0);
        });
    }
}

} // namespace

Redactor::Redactor(std::optional<std::string> home, std::optional<std::string> user)
{
    // Folders are replaced wherever they occur, even inside a word, so a very short one such as
    // "/" would hit unrelated text. The limits count bytes.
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
    // The environment wins over the account database. An empty HOME also wins here and is then
    // dropped by the constructor, but the account's folder can still be added as a literal below.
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
    // Both sources of the host name are asked, as they may differ. add_literal drops a name of one
    // or two characters or a common word such as "localhost".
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
        if (const auto real = real_path(data_dir_)) {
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
    return find_names(text, patterns().any.found_in(text));
}

PrivateNames Redactor::find_names(std::string_view text, const std::vector<bool>& present) const
{
    const auto& all = patterns();
    const auto matches = [&](std::size_t step) {
        return present[step] ? all.each[step].find_all(text) : std::vector<Regex::Match>();
    };
    // The order of the loops decides the token: add_private_name keeps the first entry, so "ann"
    // from "/home/ann" stays "<user>" even when "ann joined the game" is found too.
    PrivateNames names;
    for (const auto& match : matches(profile_path)) {
        if (!shared_profile(match[2])) {
            add_private_name(names, match[2], "<user>");
        }
    }
    for (const auto& match : matches(account_variable)) {
        add_private_name(names, match[3], host_names_itself(match[1]) ? "<host>" : "<user>");
    }
    for (std::size_t step = first_player; step < first_server; ++step) {
        for (const auto& match : matches(step)) {
            add_private_name(names, match[1], "<player>");
        }
    }
    for (std::size_t step = first_server; step < first_world; ++step) {
        for (const auto& match : matches(step)) {
            // Group 1 ends before the port, so only the host becomes a name.
            if (!known_server(match[1])) {
                add_private_name(names, match[1], "<server>");
            }
        }
    }
    for (std::size_t step = first_world; step < steps; ++step) {
        for (const auto& match : matches(step)) {
            add_private_name(names, text::trim(match[1]), "<world>");
        }
    }
    return names;
}

// The literals take no part here; a caller that wants them passes them in names.
std::string Redactor::redact(std::string_view text, const PrivateNames& names) const
{
    return redact(text, names, patterns().any.found_in(text));
}

// The expressions that occurred before the folders were replaced are those run after: a token put in their place
// makes no new address, name or secret.
std::string Redactor::redact(std::string_view input, const PrivateNames& names, const std::vector<bool>& present) const
{
    const auto lowered = text::to_lower(input);
    std::string text(input);
    // Only what the text holds is searched for again, each time in the text as changed so far.
    const auto replace = [&](std::string_view needle, std::string_view token, bool as_word) {
        if (as_word && !folds_like_ascii(needle, input)) {
            text = replace_word_folding_case(text, needle, token);
        } else if (lowered.contains(text::to_lower(needle))) {
            text = replace_found(text, needle, token, as_word);
        }
    };
    // The data folder goes first because it may lie in the home folder: once "<home>" was put in,
    // its full path would no longer be found.
    for (const auto& [folder, token] : {std::pair{data_dir_, "<data>"}, std::pair{home_, "<home>"}}) {
        if (folder) {
            replace(*folder, token, false);
            // Also sought with "/" and with doubled backslashes, as escaped strings hold them:
            // "C:\q" as "C:/q" and "C:\\q". Without a backslash in the folder all three are the
            // same.
            replace(text::replace_all(*folder, "\\", "/"), token, false);
            replace(text::replace_all(*folder, "\\", "\\\\"), token, false);
        }
    }
    replace_paths(text, present);
    // The constructor counts bytes, so a single "é" passes there with two; here it is one
    // character and is left out.
    if (user_ && text::char_count(*user_) >= 2) {
        replace(*user_, "<user>", true);
    }
    replace_secrets(text, present);
    replace_addresses(text, present);
    auto longest_first = names;
    // Longest first, or "ann" would turn "ann-marie" into "<player>-marie" and the longer name
    // would not be found. Names of equal length keep their order, so the first token given for a
    // value wins.
    std::ranges::stable_sort(longest_first,
                             [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [name, token] : longest_first) {
        if (text::char_count(name) >= 2) {
            replace(name, token, true);
        }
    }
    return text;
}

std::string Redactor::redact_log(std::string_view text) const
{
    const auto present = patterns().any.found_in(text);
    auto names = find_names(text, present);
    // Found names come before the literals, so where both hold a value the found token is used.
    names.insert(names.end(), literals_.begin(), literals_.end());
    return redact(text, names, present);
}

void add_private_name(PrivateNames& names, std::string_view value, std::string_view token)
{
    // A value that begins with "<" is a token already, as in text redacted before.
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

} // namespace q7::diag
