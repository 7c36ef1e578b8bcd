/*
 * Builds the payload of a crash report, for a crashed game or for an error of the launcher itself.
 * Both builders start from the machine facts, collect private names from all the text involved,
 * and redact signature and log with that one list before storing them. sanitize_payload() then
 * drops or shortens what breaks the field rules, and only after that is the fingerprint taken, so
 * it describes the payload as it will be sent. The log travels compressed, and Built also keeps
 * the plain text of the same tail.
 */
#include "q7-report/payload.hpp"

#include "q7-archive/gzip.hpp"
#include "q7-base/digest.hpp"
#include "q7-base/encoding.hpp"
#include "q7-base/regex.hpp"
#include "q7-base/text.hpp"
#include "q7-content/mods/metadata.hpp"
#include "q7-os/files.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace q7::report {
namespace {

constexpr std::size_t signature_limit = 8000;
constexpr std::size_t fact_limit = 64;
constexpr std::size_t mods_limit = 500;
constexpr std::size_t jars_limit = 800;
constexpr std::uint32_t ram_limit = 4096;
// Counts compressed bytes before base64, which makes at most 341336 characters of them and so
// leaves room for the other fields below crash_body_limit.
constexpr std::size_t log_limit = 256'000;

// One letter or digit, then up to 31 more characters, spaces included: "1.20.1" and "24w14a" pass,
// an empty text does not.
const Regex& game_version_pattern()
{
    static const Regex pattern(R"(^[0-9A-Za-z][0-9A-Za-z.\-_ ]{0,31}$)");
    return pattern;
}

// One to four parts joined by dots, each of 1 to 32 lower-case letters, digits or underscores.
const Regex& rule_pattern()
{
    static const Regex pattern(R"(^[a-z0-9_]{1,32}(?:\.[a-z0-9_]{1,32}){0,3}$)");
    return pattern;
}

// Upper case does not match, so callers lower an id before it gets here. The longest id has 64
// characters.
const Regex& mod_id_pattern()
{
    static const Regex pattern(R"(^[a-z0-9][a-z0-9_.\-]{0,63}$)");
    return pattern;
}

bool matches(const Regex& pattern, std::string_view text)
{
    return pattern.search(text).has_value();
}

/// The characters from U+0020 to U+007E, at most `limit` of them.
std::string printable_ascii(std::string_view text, std::size_t limit)
{
    std::string out;
    for (const char c : text) {
        if (out.size() == limit) {
            break;
        }
        // The bytes of a multi-byte UTF-8 character all fail, being negative where char is signed
        // and above 0x7e where it is not, so such a character disappears whole.
        if (c >= 0x20 && c <= 0x7e) {
            out += c;
        }
    }
    return out;
}

void limit_fact(std::optional<std::string>& fact)
{
    if (fact) {
        auto reduced = printable_ascii(*fact, fact_limit);
        // A fact with nothing but spaces left is dropped; otherwise its outer spaces stay.
        fact = text::trim(reduced).empty() ? std::nullopt : std::optional(std::move(reduced));
    }
}

/// Names found in `text`, then the redactor's own.
diag::PrivateNames private_names(const diag::Redactor& redactor, std::string_view text)
{
    auto names = redactor.find_names(text);
    names.insert(names.end(), redactor.literals().begin(), redactor.literals().end());
    return names;
}

/// The last `limit` bytes, the start moved forward to a character boundary.
std::string_view tail_bytes(std::string_view text, std::size_t limit)
{
    return text.size() <= limit ? text : text::last_bytes(text, limit);
}

// Gives the first log of that name, or null. The pointer goes into `logs` and lasts only as long
// as that vector is unchanged.
const diag::LogSource* find_log(const std::vector<diag::LogSource>& logs, std::string_view name)
{
    const auto found = std::ranges::find(logs, name, &diag::LogSource::name);
    return found == logs.end() ? nullptr : &*found;
}

// The class name needs at least one package part and one of the four endings:
// "java.io.IOException: closed" matches, a bare "IOException" does not. Nor does a line with a log
// prefix such as "[12:00:00]", since only spaces, "Caused by:" or the thread text may come before
// the name.
const Regex& exception_line_pattern()
{
    static const Regex pattern(
        R"(^\s*(?:Caused by:\s*|Exception in thread "[^"]*"\s*)?(?:[A-Za-z_$][\w$]*\.)+[A-Za-z_$][\w$]*(?:Exception|Error|Throwable|Failure)\b(?::.*)?$)");
    return pattern;
}

bool is_exception_line(std::string_view line)
{
    return matches(exception_line_pattern(), line);
}

// The indentation is required here, unlike in crash_fingerprint(), which trims its lines first.
bool is_frame_line(std::string_view line)
{
    static const Regex pattern(R"(^\s+at\s+\S)");
    return matches(pattern, line);
}

} // namespace

CrashPayload new_crash_payload(const MachineFacts& machine, std::string kind)
{
    CrashPayload payload;
    payload.app_version = machine.app_version;
    payload.os = machine.os;
    payload.os_version = machine.os_version;
    payload.arch = machine.arch;
    payload.channel = machine.channel;
    payload.install_id = machine.install_id;
    payload.ram_gb = machine.ram_gb;
    payload.cpu_tier = machine.cpu_tier;
    payload.gpu_tier = machine.gpu_tier;
    payload.kind = std::move(kind);
    return payload;
}

// Forge for 1.x versions with x below 13 gets a label of its own: "1.12.2" gives "legacyforge",
// "1.20.1" stays "forge". A version that does not have this form also stays "forge", and a loader
// not in the list becomes "other".
std::string report_loader_label(std::string_view loader, std::string_view mc)
{
    const auto label = text::to_lower(loader);
    if (label == "forge") {
        const auto pieces = text::split(mc, ".");
        if (pieces.size() >= 2 && pieces[0] == "1") {
            const auto digits = text::strip_prefix(pieces[1], "+").value_or(pieces[1]);
            const auto minor = text::is_digits(digits) ? text::to_number<std::uint32_t>(digits) : std::nullopt;
            if (minor && *minor < 13) {
                return "legacyforge";
            }
        }
    }
    static const std::set<std::string, std::less<>> known{"vanilla", "fabric",   "quilt",
                                                          "forge",   "neoforge", "legacyforge"};
    return known.contains(label) ? label : "other";
}

std::vector<ModRef> list_report_mods(const fs::path& game_dir)
{
    // A mods folder that cannot be listed gives an empty list and no error.
    auto entries = os::list_dir(game_dir / "mods");
    if (!entries) {
        return {};
    }
    std::vector<std::string> names;
    for (const auto& entry : *entries) {
        const auto name = entry.path.filename().string();
        if (text::ends_with_ignore_case(name, ".jar")) {
            names.push_back(name);
        }
    }
    // Sorting before the cut makes the choice of jars independent of the order in which the
    // directory is listed. It also decides which of two jars with the same id is kept: the first
    // by name.
    std::ranges::sort(names);
    names.resize(std::min(names.size(), jars_limit));
    std::vector<ModRef> mods;
    std::set<std::string, std::less<>> seen;
    for (const auto& name : names) {
        // A separate limit from the one on jars, because jars without a usable id are opened but
        // add no entry.
        if (mods.size() == mods_limit) {
            break;
        }
        const auto meta = content::read_mod_metadata(game_dir / "mods" / name);
        const auto id = meta.id();
        if (!id) {
            continue;
        }
        auto lower = text::to_lower(*id);
        // The id is put into `seen` only when it is well formed, as || stops at the first true
        // side.
        if (!matches(mod_id_pattern(), lower) || !seen.insert(lower).second) {
            continue;
        }
        ModRef mod{.id = std::move(lower), .v = std::nullopt};
        // "${" marks a build placeholder that was never filled in, so the mod is listed without a
        // version.
        if (meta.version && !meta.version->empty() && !meta.version->contains("${")) {
            mod.v = printable_ascii(*meta.version, fact_limit);
        }
        mods.push_back(std::move(mod));
    }
    return mods;
}

// The order matters: the mod list is cleaned before the suspect is looked up in it, and the
// fallback signature comes after the steps that can remove the rule or the signature.
void sanitize_payload(CrashPayload& payload)
{
    limit_fact(payload.os_version);
    limit_fact(payload.loader_version);
    limit_fact(payload.java);
    if (payload.mc && !matches(game_version_pattern(), *payload.mc)) {
        payload.mc.reset();
    }
    // "none" has the form of a rule name but is treated as having no rule.
    if (payload.rule && (*payload.rule == "none" || !matches(rule_pattern(), *payload.rule))) {
        payload.rule.reset();
    }
    std::erase_if(payload.mods, [](const ModRef& mod) { return !matches(mod_id_pattern(), mod.id); });
    for (auto& mod : payload.mods) {
        // Unlike limit_fact(), this drops an unfit version altogether and does not shorten it.
        if (mod.v &&
            (mod.v->size() > fact_limit || std::ranges::any_of(*mod.v, [](char c) { return c < 0x20 || c > 0x7e; }))) {
            mod.v.reset();
        }
    }
    // The minimum keeps resize() from adding empty entries to a shorter list.
    payload.mods.resize(std::min(payload.mods.size(), mods_limit));
    if (payload.suspect_mod) {
        const bool well_formed = matches(mod_id_pattern(), *payload.suspect_mod);
        // With an empty list there is nothing to check against, so a well-formed suspect is kept.
        const bool listed = payload.mods.empty() || std::ranges::any_of(payload.mods, [&](const ModRef& mod) {
                                return mod.id == *payload.suspect_mod;
                            });
        if (!well_formed || !listed) {
            payload.suspect_mod.reset();
        }
    }
    if (payload.signature) {
        if (payload.signature->size() > signature_limit) {
            *payload.signature = std::string(text::first_bytes(*payload.signature, signature_limit));
        }
        if (text::trim(*payload.signature).empty()) {
            payload.signature.reset();
        }
    }
    // Guarantees that a payload leaves with a rule or a signature; the last resort reads like
    // "game_crash (no details)".
    if (!payload.rule && !payload.signature) {
        payload.signature = payload.kind + " (no details)";
    }
    if (payload.ram_gb) {
        payload.ram_gb = std::min(*payload.ram_gb, ram_limit);
    }
}

// Equal results mean the same problem, so whatever varies between runs or machines is taken out
// first. With a rule, only kind, rule and suspect count and the signature is ignored. Without one,
// the first heading line and up to five stack frames stand in for the rule.
std::string crash_fingerprint(std::string_view kind, const std::optional<std::string>& rule, std::string_view signature,
                              const std::optional<std::string>& suspect)
{
    const std::string_view suspect_text = suspect ? std::string_view(*suspect) : std::string_view();
    std::string canonical;
    if (rule && !rule->empty()) {
        canonical = fmt::format("{}|rule:{}|{}", kind, *rule, suspect_text);
    } else {
        // Arguments go first, then generated names and numbers: "at
        // a.B$$Lambda$14/0x0008.get(Unknown Source)" becomes "a.B.get".
        static const Regex arguments(R"(\([^)]*\))");
        // The lambda forms stand before the plain "$" and digits, so that "$$Lambda$14" is removed
        // whole and not only its "$14".
        static const Regex generated(
            R"(\$\$?Lambda(?:\$\d+)?(?:/0x[0-9a-fA-F]+)?|lambda\$([\w$]+?)\$\d+|0x[0-9a-fA-F]+|@[0-9a-f]{5,}|\$\d+)");
        static const Regex digits(R"(\d+)");
        std::vector<std::string> frames;
        std::string head;
        for (const auto raw : text::lines(signature)) {
            const auto line = text::trim(raw);
            if (line.size() >= 3 && line.starts_with("at ")) {
                // Nested, so that frames after the fifth are skipped and cannot be taken for the
                // heading.
                if (frames.size() < 5) {
                    frames.push_back(generated.replace_all(arguments.replace_all(line.substr(3), ""), ""));
                }
            } else if (!line.empty() && head.empty() && !line.starts_with("Description:")) {
                // Only the text before the first colon counts, as the message after it often
                // differs. Numbers become "N", so "exit code 1" and "exit code 139" share a
                // fingerprint.
                head = digits.replace_all(line.substr(0, line.find(':')), "N");
            }
        }
        canonical = fmt::format("{}|exc:{}|{}|{}", kind, head, text::join(frames, ">"), suspect_text);
    }
    // The first 32 hexadecimal digits are half of the SHA-256 digest.
    return digest_hex(Algorithm::sha256, canonical).substr(0, 32);
}

Built build_game_crash_payload(const MachineFacts& machine, const GameCrashFacts& facts, const diag::Redactor& redactor,
                               bool include_log)
{
    auto payload = new_crash_payload(machine, "game_crash");
    payload.mc = facts.mc;
    payload.loader = report_loader_label(facts.loader, facts.mc);
    payload.loader_version = facts.loader_version;
    payload.java = java_version_from_logs(facts.logs);
    payload.rule = facts.rule;
    payload.mods = facts.mods;
    if (facts.suspect) {
        // Mod ids are listed in lower case, and sanitize_payload() compares the suspect with them
        // exactly.
        payload.suspect_mod = text::to_lower(*facts.suspect);
    }
    std::vector<std::string_view> texts;
    texts.reserve(facts.logs.size());
    for (const auto& log : facts.logs) {
        texts.push_back(log.text);
    }
    // Searched over all logs together, so a name that is recognisable in one log is also redacted
    // in the others and in the signature.
    const auto names = private_names(redactor, text::join(texts, "\n"));
    payload.signature = redactor.redact(crash_signature_text(facts.logs, facts.exit_code), names);
    Built built;
    if (include_log) {
        // Redaction has to come before compression, after which the names could no longer be
        // found. It also precedes the cut, so a name is not split at the start of the tail.
        auto compressed = compress_log_tail(redactor.redact(bundle_report_logs(facts.logs), names), log_limit);
        payload.log_gz_b64 = std::move(compressed.base64);
        built.log = std::move(compressed.tail);
    }
    sanitize_payload(payload);
    built.fingerprint =
        crash_fingerprint(payload.kind, payload.rule, payload.signature.value_or(""), payload.suspect_mod);
    built.payload = std::move(payload);
    return built;
}

Built build_launcher_error_payload(const MachineFacts& machine, const LauncherErrorFacts& facts,
                                   const diag::Redactor& redactor)
{
    // Only these two labels become the payload's kind; any other is reported as "launcher_error".
    const bool known = facts.label == "install_fail" || facts.label == "update_fail";
    auto payload = new_crash_payload(machine, known ? facts.label : "launcher_error");
    // The loader is sent only along with a game version, because its label depends on that
    // version.
    if (facts.mc) {
        payload.mc = facts.mc;
        if (facts.loader) {
            payload.loader = report_loader_label(*facts.loader, *facts.mc);
        }
    }
    const auto names = private_names(redactor, facts.message + "\n" + facts.log);
    // Stays 100 bytes below signature_limit, which leaves some room for replacements longer than
    // the names they cover.
    payload.signature = redactor.redact(text::first_bytes(facts.message, 7900), names);
    Built built;
    if (!text::trim(facts.log).empty()) {
        auto compressed = compress_log_tail(redactor.redact(facts.log, names), log_limit);
        payload.log_gz_b64 = std::move(compressed.base64);
        built.log = std::move(compressed.tail);
    }
    sanitize_payload(payload);
    built.fingerprint = crash_fingerprint(payload.kind, std::nullopt, payload.signature.value_or(""), std::nullopt);
    built.payload = std::move(payload);
    return built;
}

// Shows the payload as it is sent, except that the encoded log is replaced by a note of its
// length.
std::string payload_preview_json(const CrashPayload& payload)
{
    auto tree = json::to_value(payload);
    if (const auto log = tree["log_gz_b64"].text()) {
        tree.set("log_gz_b64",
                 fmt::format("<{} characters: the log below, gzip-compressed and base64-encoded>", log->size()));
    }
    json::Writer writer(json::Layout::pretty);
    writer.value(tree);
    return std::move(writer).take();
}

// The order of the sections is fixed and does not follow `logs`. compress_log_tail() cuts from the
// front, so the launcher's log is lost first and hs_err last. The limits add up to 2.7 million
// bytes, headings not counted.
std::string bundle_report_logs(const std::vector<diag::LogSource>& logs)
{
    static constexpr std::pair<std::string_view, std::size_t> sections[]{
        {"launcher-log", 900'000}, {"latest.log", 1'200'000}, {"crash-report", 400'000}, {"hs_err", 200'000}};
    std::string bundle;
    for (const auto& [name, limit] : sections) {
        const auto* log = find_log(logs, name);
        if (!log) {
            continue;
        }
        bundle += fmt::format("===== {} =====\n", name);
        bundle += tail_bytes(log->text, limit);
        if (!bundle.ends_with('\n')) {
            bundle += '\n';
        }
    }
    return bundle;
}

// Running out of memory gives an empty string instead of an exception; other exceptions pass
// through.
std::string gzip_bytes(std::string_view bytes)
{
    try {
        return archive::gzip(bytes);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

// The compressed size is known only after compressing, so the window shrinks by a third until the
// result fits: 3800000, 2533333, 1688888 and so on. The plain tail returned is exactly the text
// inside the base64.
CompressedTail compress_log_tail(std::string_view text, std::size_t limit)
{
    std::size_t window = std::min<std::size_t>(text.size(), 3'800'000);
    while (true) {
        const auto tail = tail_bytes(text, window);
        auto compressed = gzip_bytes(tail);
        // Below 4096 bytes the result is taken whatever its size, which ends the loop for every
        // `limit`.
        if (window < 4096 || compressed.size() <= limit) {
            return {.base64 = to_base64(compressed), .tail = std::string(tail)};
        }
        window = window * 2 / 3;
    }
}

// Collects the exception at `index`, which must be a valid position, with its frames and causes.
// The 40 frames are shared by the whole block: 30 under the exception leave 10 for its causes.
std::string exception_block(const std::vector<std::string_view>& lines, std::size_t index)
{
    constexpr std::size_t frame_limit = 40;
    std::vector<std::string_view> block{text::trim_end(lines[index])};
    std::size_t frames = 0;
    for (std::size_t i = index + 1; i < lines.size(); ++i) {
        const auto line = lines[i];
        if (is_frame_line(line)) {
            if (frames < frame_limit) {
                block.push_back(text::trim_end(line));
            }
            ++frames;
        } else if (text::trim_start(line).starts_with("Caused by:") && frames < frame_limit) {
            // Once the frames are used up, a further cause fails this test and ends the block
            // below.
            block.push_back(text::trim_end(line));
        } else if (!text::trim_start(line).starts_with("...")) {
            break;
        }
    }
    return text::join(block, "\n");
}

// Covers level tags like "[main/ERROR]", the bare word between spaces, and lines that begin with
// "Error".
bool is_error_line(std::string_view line)
{
    return line.contains("/ERROR]") || line.contains("/FATAL]") || line.contains(" ERROR ") ||
           line.starts_with("Error");
}

namespace {

// A report without an exception line gives nothing, even if it has a description, so that the
// caller goes on to the next source.
std::optional<std::string> crash_report_signature(const diag::LogSource& report)
{
    const auto lines = text::lines(report.text);
    const auto description = std::ranges::find_if(
        lines, [](std::string_view line) { return line.size() >= 12 && line.starts_with("Description:"); });
    const auto exception = std::ranges::find_if(lines, is_exception_line);
    if (exception == lines.end()) {
        return std::nullopt;
    }
    auto block = exception_block(lines, static_cast<std::size_t>(exception - lines.begin()));
    return description == lines.end() ? block : fmt::format("{}\n{}", text::trim(*description), block);
}

// Takes the first 14 lines that start with "#" and hold more than the mark itself; bare "#" lines
// do not use up the count.
std::optional<std::string> fatal_error_header(const diag::LogSource& hs_err)
{
    std::vector<std::string_view> header;
    for (const auto line : text::lines(hs_err.text)) {
        if (header.size() < 14 && line.starts_with('#') && text::trim(line).size() > 2) {
            header.push_back(line);
        }
    }
    return header.empty() ? std::nullopt : std::optional(text::join(header, "\n"));
}

std::optional<std::string> last_exception(const diag::LogSource& log)
{
    const auto lines = text::lines(log.text);
    // Testing before the decrement lets the unsigned index reach 0 without wrapping, and skips the
    // loop when there are no lines.
    for (std::size_t i = lines.size(); i-- > 0;) {
        // A cause is passed over so that the block starts at the exception above it, which brings
        // its causes along.
        if (is_exception_line(lines[i]) && !text::trim_start(lines[i]).starts_with("Caused by:")) {
            return exception_block(lines, i);
        }
    }
    return std::nullopt;
}

std::optional<std::string> last_error_lines(const diag::LogSource& log)
{
    constexpr std::size_t kept = 20;
    std::vector<std::string_view> errors;
    for (const auto line : text::lines(log.text)) {
        if (is_error_line(line)) {
            errors.push_back(line);
        }
    }
    // With 25 errors this starts at index 5 and keeps the last 20.
    const auto from = errors.size() > kept ? errors.size() - kept : 0;
    return errors.empty() ? std::nullopt : std::optional(text::join(std::span(errors).subspan(from), "\n"));
}

} // namespace

// Tries the most specific source first and keeps the first that yields something. The crash report
// comes before the hs_err header, then exceptions in the two logs, then their error lines. So an
// exception in the launcher's log beats mere error lines in latest.log. The result is raw text,
// which the caller redacts.
std::string crash_signature_text(const std::vector<diag::LogSource>& logs, std::optional<std::int32_t> exit_code)
{
    const auto from = [&](std::string_view name, auto extract) -> std::optional<std::string> {
        const auto* log = find_log(logs, name);
        return log ? extract(*log) : std::nullopt;
    };
    auto found = from("crash-report", crash_report_signature);
    if (!found) {
        found = from("hs_err", fatal_error_header);
    }
    for (const auto* name : {"latest.log", "launcher-log"}) {
        if (!found) {
            found = from(name, last_exception);
        }
    }
    for (const auto* name : {"latest.log", "launcher-log"}) {
        if (!found) {
            found = from(name, last_error_lines);
        }
    }
    if (found) {
        return std::move(*found);
    }
    return fmt::format("Game exited abnormally (exit code {})",
                       exit_code ? std::to_string(*exit_code) : std::string("unknown"));
}

// The first log with a full version wins, in the order of `logs`; in each, the "Java Version:"
// form is tried before the other. "JRE version: OpenJDK Runtime Environment (17.0.8+7)" gives
// "17.0.8+7".
std::optional<std::string> java_version_from_logs(const std::vector<diag::LogSource>& logs)
{
    static const Regex first(R"(Java Version: ([0-9][0-9A-Za-z._+\-]{0,30}))");
    static const Regex second(R"(JRE version: [^\n(]*\(([0-9][0-9A-Za-z._+\-]{0,30}))");
    static const Regex launcher(R"(\]?:? ?Java (\d{1,2}) (?:x64|x86|arm64|aarch64|arm32|i686|amd64)?)");
    for (const auto& log : logs) {
        auto found = first.search(log.text);
        if (!found) {
            found = second.search(log.text);
        }
        if (found) {
            return std::string((*found)[1]);
        }
    }
    // A second pass, because this line gives only the major version, as in "Java 17 x64", and must
    // not win over a full one in a later log.
    for (const auto& log : logs) {
        if (log.name == "launcher-log") {
            if (const auto found = launcher.search(log.text)) {
                return std::string((*found)[1]);
            }
        }
    }
    return std::nullopt;
}

} // namespace q7::report
