#include "q7-diag/bisect.hpp"

#include "q7-archive/zip_reader.hpp"
#include "q7-base/json.hpp"
#include "q7-base/text.hpp"
#include "q7-base/units.hpp"
#include "q7-content/mods/jar.hpp"
#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <ctime>

namespace q7::diag {

namespace {

constexpr std::string_view disabled_suffix = ".disabled";
constexpr std::uint64_t max_metadata_bytes = 32 * MiB;
constexpr int max_nesting = 3;

bool is_jar_name(std::string_view name)
{
    return text::ends_with_ignore_case(name, ".jar");
}

// ---- Reading a mod's node ----

struct ArchiveFacts {
    std::vector<std::string> ids;
    std::vector<std::string> deps;
    std::optional<std::string> name;
    std::vector<std::string> nested;
};

std::optional<std::string> metadata_text(archive::ZipReader& jar, std::string_view entry)
{
    const auto* found = jar.find(entry);
    if (found == nullptr || found->size > max_metadata_bytes) {
        return std::nullopt;
    }
    auto bytes = jar.read(*found, max_metadata_bytes);
    if (!bytes) {
        return std::nullopt;
    }
    auto text = text::to_valid_utf8(*bytes);
    std::string_view rest = text;
    while (rest.starts_with("\xEF\xBB\xBF")) {
        rest.remove_prefix(3);
    }
    return std::string(rest);
}

std::optional<json::Value> metadata_json(archive::ZipReader& jar, std::string_view entry)
{
    const auto text = metadata_text(jar, entry);
    auto tree = text ? json::parse_tree(*text) : Result<json::Value>(ErrorInfo(ErrorCode::parse, "missing"));
    return tree ? std::optional(std::move(*tree)) : std::nullopt;
}

void add_text(std::vector<std::string>& into, const json::Value& value)
{
    if (const auto text = value.text()) {
        into.emplace_back(*text);
    }
}

/// A text, or an array of texts and of objects with an "id".
void add_list(std::vector<std::string>& into, const json::Value& value)
{
    add_text(into, value);
    for (const auto& item : value.items()) {
        add_text(into, item.is_object() ? item["id"] : item);
    }
}

void set_name(std::optional<std::string>& name, const json::Value& value)
{
    if (const auto text = value.text(); text && !name) {
        name = std::string(*text);
    }
}

void read_fabric(const json::Value& doc, ArchiveFacts& facts)
{
    add_text(facts.ids, doc["id"]);
    add_list(facts.ids, doc["provides"]);
    for (const auto& member : doc["depends"].members()) {
        facts.deps.push_back(member.key);
    }
    for (const auto& jar : doc["jars"].items()) {
        add_text(facts.nested, jar["file"]);
    }
    set_name(facts.name, doc["name"]);
}

void read_quilt(const json::Value& doc, ArchiveFacts& facts)
{
    const auto& loader = doc["quilt_loader"];
    add_text(facts.ids, loader["id"]);
    add_list(facts.ids, loader["provides"]);
    for (const auto& dep : loader["depends"].items()) {
        if (dep.is_object()) {
            if (dep["optional"].boolean() != true) {
                add_text(facts.deps, dep["id"]);
            }
        } else {
            add_text(facts.deps, dep);
        }
    }
    add_list(facts.nested, loader["jars"]);
    set_name(facts.name, loader["metadata"]["name"]);
}

bool required_forge_dep(const json::Value& dep)
{
    if (const auto side = dep["side"].text(); side && text::equals_ignore_case(*side, "SERVER")) {
        return false;
    }
    if (dep["mandatory"].boolean() == true) {
        return true;
    }
    const auto type = dep["type"].text();
    return type && text::equals_ignore_case(*type, "required");
}

void read_forge(const json::Value& doc, ArchiveFacts& facts)
{
    for (const auto& mod : doc["mods"].items()) {
        add_text(facts.ids, mod["modId"]);
        set_name(facts.name, mod["displayName"]);
    }
    for (const auto& per_mod : doc["dependencies"].members()) {
        for (const auto& dep : per_mod.value.items()) {
            if (dep.is_object() && required_forge_dep(dep)) {
                add_text(facts.deps, dep["modId"]);
            }
        }
    }
}

void read_mcmod(const json::Value& doc, ArchiveFacts& facts)
{
    for (const auto& mod : content::mcmod_entries(doc)) {
        if (!mod.is_object()) {
            continue;
        }
        add_text(facts.ids, mod["modid"]);
        set_name(facts.name, mod["name"]);
        std::vector<std::string> wanted;
        add_list(wanted, mod["requiredMods"]);
        add_list(wanted, mod["dependencies"]);
        for (const auto& item : wanted) {
            const auto id = std::string_view(item).substr(0, item.find('@'));
            if (!id.empty()) {
                facts.deps.emplace_back(id);
            }
        }
    }
}

ArchiveFacts read_archive(archive::ZipReader& jar)
{
    ArchiveFacts facts;
    if (const auto doc = metadata_json(jar, content::descriptor::fabric)) {
        read_fabric(*doc, facts);
    }
    if (const auto doc = metadata_json(jar, content::descriptor::quilt)) {
        read_quilt(*doc, facts);
    }
    for (const auto entry : {content::descriptor::neoforge, content::descriptor::forge}) {
        const auto text = metadata_text(jar, entry);
        if (const auto doc = text ? content::parse_toml(*text) : std::nullopt) {
            read_forge(*doc, facts);
            break;
        }
    }
    if (const auto doc = metadata_json(jar, "META-INF/jarjar/metadata.json")) {
        for (const auto& nested : (*doc)["jars"].items()) {
            add_text(facts.nested, nested["path"]);
        }
    }
    if (facts.ids.empty()) {
        if (const auto doc = metadata_json(jar, content::descriptor::legacy_forge)) {
            read_mcmod(*doc, facts);
        }
    }
    return facts;
}

void sort_unique(std::vector<std::string>& list)
{
    std::ranges::sort(list);
    const auto [first, last] = std::ranges::unique(list);
    list.erase(first, last);
}

std::string lossy_name(const fs::path& path)
{
    return text::to_valid_utf8(path.filename().native());
}

} // namespace

ModNode read_mod_node(const fs::path& jar)
{
    ModNode node;
    node.file = lossy_name(jar);
    while (const auto plain = text::strip_suffix(node.file, disabled_suffix)) {
        node.file = std::string(*plain);
    }
    auto outer = archive::ZipReader::open(jar);
    if (!outer) {
        return node;
    }
    auto facts = read_archive(*outer);
    node.ids = std::move(facts.ids);
    node.deps = std::move(facts.deps);
    node.name = std::move(facts.name);

    struct Nested {
        std::string bytes;
        int depth;
    };
    std::vector<Nested> stack;
    const auto push_nested = [&](archive::ZipReader& from, const std::vector<std::string>& paths, int depth) {
        for (const auto& path : paths) {
            const auto* entry = from.find(path);
            if (entry == nullptr || entry->size > max_metadata_bytes) {
                continue;
            }
            if (auto bytes = from.read(*entry, max_metadata_bytes)) {
                stack.push_back({std::move(*bytes), depth});
            }
        }
    };
    push_nested(*outer, facts.nested, 1);
    while (!stack.empty()) {
        auto nested = std::move(stack.back());
        stack.pop_back();
        auto archive = archive::ZipReader::from_bytes(std::move(nested.bytes));
        if (!archive) {
            continue;
        }
        auto inner = read_archive(*archive);
        std::ranges::move(inner.ids, std::back_inserter(node.ids));
        if (nested.depth < max_nesting) {
            push_nested(*archive, inner.nested, nested.depth + 1);
        }
    }
    sort_unique(node.ids);
    sort_unique(node.deps);
    return node;
}

// ---- Files ----

fs::path bisect_state_path(const DataPaths& paths, std::string_view id)
{
    return paths.instance_dir(id) / "bisect-state.json";
}

fs::path bisect_result_path(const DataPaths& paths, std::string_view id)
{
    return paths.instance_dir(id) / "bisect-result.json";
}

fs::path instance_mods_dir(const DataPaths& paths, std::string_view id)
{
    return paths.game_dir(id) / "mods";
}

std::vector<std::string> list_dir_names(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : os::list_dir(dir).value_or(std::vector<os::DirEntry>{})) {
        names.push_back(text::to_valid_utf8(entry.name));
    }
    std::ranges::sort(names);
    return names;
}

Result<BisectSnapshot> write_bisect_snapshot(const DataPaths& paths, std::string_view id)
{
    if (has_bisect_state(paths, id)) {
        TRY(restore_bisect_snapshot(paths, id));
    }
    BisectSnapshot snapshot{.at = now(), .names = list_dir_names(instance_mods_dir(paths, id)), .enabled = {}};
    std::ranges::copy_if(snapshot.names, std::back_inserter(snapshot.enabled), is_jar_name);
    const auto bytes = json::pretty(snapshot);
    if (!bytes) {
        return ErrorInfo::from_json(bytes.error().message, "bisect-state");
    }
    // Whole or not at all: a torn state file would leave the mods switched off for good.
    TRY(os::write_file_atomic(bisect_state_path(paths, id), *bytes));
    return snapshot;
}

bool has_bisect_state(const DataPaths& paths, std::string_view id)
{
    return os::link_info(bisect_state_path(paths, id)).has_value();
}

Result<SnapshotRestore> restore_bisect_snapshot(const DataPaths& paths, std::string_view id)
{
    const auto state = bisect_state_path(paths, id);
    const auto text = TRY(os::read_file(state));
    const auto snapshot = json::parse<BisectSnapshot>(text, state.native());
    if (!snapshot) {
        return ErrorInfo::from_json(snapshot.error().message, state.native());
    }
    const auto mods = instance_mods_dir(paths, id);
    SnapshotRestore restore;
    for (const auto& name : snapshot->enabled) {
        const auto plain = mods / name;
        const auto off = os::path_with_suffix(plain, disabled_suffix);
        if (os::name_taken(plain) || !os::name_taken(off)) {
            continue;
        }
        if (auto renamed = os::rename_no_replace(off, plain); !renamed) {
            return std::move(renamed.error()).with_detail("to", plain);
        }
        ++restore.renamed;
    }
    const auto now_names = list_dir_names(mods);
    const std::set<std::string> was(snapshot->names.begin(), snapshot->names.end());
    const std::set<std::string> is(now_names.begin(), now_names.end());
    std::ranges::set_difference(is, was, std::back_inserter(restore.mismatched));
    std::ranges::set_difference(was, is, std::back_inserter(restore.mismatched));
    restore.identical = restore.mismatched.empty();
    (void)os::remove_file_if_exists(state);
    return restore;
}

std::optional<BisectReport> read_bisect_report(const DataPaths& paths, std::string_view id)
{
    const auto path = bisect_result_path(paths, id);
    auto report = json::parse<BisectReport>(os::read_file(path).value_or(""), path.native());
    return report ? std::optional(std::move(*report)) : std::nullopt;
}

void write_bisect_report(const DataPaths& paths, std::string_view id, const BisectReport& report)
{
    if (const auto bytes = json::pretty(report)) {
        (void)os::write_file_atomic(bisect_result_path(paths, id), *bytes);
    }
}

void remove_bisect_report(const DataPaths& paths, std::string_view id)
{
    (void)os::remove_file_if_exists(bisect_result_path(paths, id));
}

Result<void> set_mod_file_enabled(const fs::path& mods_dir, std::string_view file, bool enabled)
{
    const auto plain = mods_dir / file;
    const auto off = os::path_with_suffix(plain, disabled_suffix);
    const auto& from = enabled ? off : plain;
    const auto& to = enabled ? plain : off;
    if (auto renamed = os::rename_no_replace(from, to); !renamed) {
        return std::move(renamed.error()).with_detail("to", to);
    }
    return {};
}

// ---- The graph ----

std::vector<ModNode> list_mod_nodes(const fs::path& mods_dir)
{
    std::vector<ModNode> nodes;
    for (const auto& entry : os::list_dir(mods_dir).value_or(std::vector<os::DirEntry>{})) {
        if (entry.info.kind == os::FileKind::file && is_jar_name(entry.name)) {
            nodes.push_back(read_mod_node(entry.path));
        }
    }
    std::ranges::sort(nodes, {}, &ModNode::file);
    return nodes;
}

ModGraph build_mod_graph(std::vector<ModNode> nodes)
{
    std::map<std::string, std::size_t, std::less<>> provider;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        for (const auto& id : nodes[i].ids) {
            provider[id] = i;
        }
    }
    ModGraph graph{.nodes = std::move(nodes), .deps = {}};
    graph.deps.resize(graph.nodes.size());
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        for (const auto& id : graph.nodes[i].deps) {
            if (const auto found = provider.find(id); found != provider.end() && found->second != i) {
                graph.deps[i].insert(found->second);
            }
        }
    }
    return graph;
}

NodeSet dependency_closure(const ModGraph& graph, const NodeSet& set)
{
    NodeSet closure;
    std::vector<std::size_t> stack(set.begin(), set.end());
    while (!stack.empty()) {
        const auto node = stack.back();
        stack.pop_back();
        if (closure.insert(node).second) {
            stack.insert(stack.end(), graph.deps[node].begin(), graph.deps[node].end());
        }
    }
    return closure;
}

std::vector<std::size_t> bisect_candidates(const ModGraph& graph)
{
    NodeSet needed;
    for (const auto& deps : graph.deps) {
        needed.insert(deps.begin(), deps.end());
    }
    NodeSet top;
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        if (!needed.contains(i)) {
            top.insert(i);
        }
    }
    // Mods that need each other in a cycle are needed by someone, yet no top mod brings them in.
    const auto reached = dependency_closure(graph, top);
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        if (!reached.contains(i)) {
            top.insert(i);
        }
    }
    return {top.begin(), top.end()};
}

Result<void> apply_enabled_set(const fs::path& mods_dir, const ModGraph& graph, const NodeSet& enabled)
{
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        const auto plain = mods_dir / graph.nodes[i].file;
        const auto off = os::path_with_suffix(plain, disabled_suffix);
        const bool on = enabled.contains(i);
        const auto& from = on ? off : plain;
        const auto& to = on ? plain : off;
        if (!os::name_taken(from) || os::name_taken(to)) {
            continue;
        }
        if (auto renamed = os::rename_no_replace(from, to); !renamed) {
            return std::move(renamed.error()).with_detail("to", to);
        }
    }
    return {};
}

std::optional<std::string> find_crash_marker(std::string_view text)
{
    static constexpr std::array<std::string_view, 11> markers{
        "Incompatible mods found",
        "Mod resolution failed",
        "Mod resolution encountered an incompatible mod set",
        "---- Minecraft Crash Report ----",
        "Could not execute entrypoint",
        "A fatal error has been detected by the Java Runtime Environment",
        "Missing or unsupported mandatory dependencies",
        "ModLoadingException",
        "Failed to complete lifecycle event",
        "Encountered an unexpected exception",
        "Error loading mods",
    };
    for (const auto line : text::split(text, "\n")) {
        if (std::ranges::any_of(markers, [&](std::string_view marker) { return line.contains(marker); })) {
            return std::string(text::first_chars(text::trim(line), 200));
        }
    }
    return std::nullopt;
}

std::string read_tail_written_since(const fs::path& path, std::uint64_t limit, Timestamp since)
{
    const auto info = os::file_info(path);
    if (!info || info->modified < since) {
        return {};
    }
    return text::to_valid_utf8(os::read_file_tail(path, limit).value_or(""));
}

ErrorInfo bisect_cancelled_error()
{
    return ErrorInfo(ErrorCode::other, "bisect cancelled").with_detail("reason", "bisectCancelled");
}

// ---- The search ----

namespace {

std::uint32_t ceil_log2(std::size_t count)
{
    return count < 2 ? 0 : static_cast<std::uint32_t>(std::bit_width(count - 1));
}

} // namespace

std::uint32_t initial_bisect_estimate(std::size_t candidates)
{
    return candidates < 2 ? 3 : ceil_log2(candidates) + 3;
}

BisectSearch::BisectSearch(ModGraph graph, Launch launch, Progress progress, const std::atomic<bool>& cancel)
    : graph_(std::move(graph)), launch_(std::move(launch)), progress_(std::move(progress)), cancel_(cancel)
{
}

Result<bool> BisectSearch::round(const NodeSet& enabled, std::string_view phase)
{
    const auto on = dependency_closure(graph_, enabled);
    if (const auto known = tested_.find(on); known != tested_.end()) {
        return known->second;
    }
    if (cancel_) {
        return bisect_cancelled_error();
    }
    ++round_;
    estimate_ = std::max(estimate_, round_);
    const RoundInfo info{round_, estimate_, on.size(), graph_.nodes.size(), std::string(phase)};
    progress_(info);
    const auto started = std::chrono::steady_clock::now();
    auto result = TRY(launch_(on, info));
    if (cancel_) {
        return bisect_cancelled_error();
    }
    RoundLog entry{.info = info,
                   .crashed = result.crashed,
                   .secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                   .why = std::move(result.why),
                   .on = {}};
    for (const auto node : on) {
        entry.on.push_back(graph_.nodes[node].file);
    }
    log_.push_back(std::move(entry));
    tested_[on] = result.crashed;
    return result.crashed;
}

Result<std::vector<std::size_t>> BisectSearch::search(const std::vector<std::size_t>& candidates, const NodeSet& base,
                                                      std::string_view phase)
{
    if (candidates.size() < 2) {
        return candidates;
    }
    const auto with = [&](const NodeSet& set, std::span<const std::size_t> more) {
        auto all = set;
        all.insert(more.begin(), more.end());
        return all;
    };
    const auto halves = [](std::span<const std::size_t> list) {
        const auto half = list.size() / 2;
        return std::pair{std::vector(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(half)),
                         std::vector(list.begin() + static_cast<std::ptrdiff_t>(half), list.end())};
    };
    auto current = candidates;
    while (current.size() >= 2) {
        auto [first, second] = halves(current);
        current = TRY(round(with(base, first), phase)) ? std::move(first) : std::move(second);
    }
    if (TRY(round(with(base, current), phase))) {
        return current;
    }
    // Only some mods together make the crash.
    const auto [first, second] = halves(candidates);
    if (TRY(round(with(base, first), phase))) {
        return search(first, base, phase);
    }
    if (TRY(round(with(base, second), phase))) {
        return search(second, base, phase);
    }
    estimate_ += ceil_log2(first.size()) + ceil_log2(second.size());
    auto guilty = TRY(search(first, with(base, second), phase));
    const auto rest = TRY(search(second, with(base, guilty), phase));
    guilty.insert(guilty.end(), rest.begin(), rest.end());
    return guilty;
}

Result<BisectReport> BisectSearch::run()
{
    const auto started = std::chrono::steady_clock::now();
    BisectReport report{.at = now()};
    report.total_mods = graph_.nodes.size();
    const auto candidates = bisect_candidates(graph_);
    estimate_ = initial_bisect_estimate(candidates.size());

    const auto phases = [&]() -> Result<std::vector<std::size_t>> {
        if (graph_.nodes.empty()) {
            return std::vector<std::size_t>{};
        }
        NodeSet all;
        for (std::size_t i = 0; i < graph_.nodes.size(); ++i) {
            all.insert(i);
        }
        if (!TRY(round(all, "verify"))) {
            report.outcome = BisectOutcome::not_reproduced;
            return std::vector<std::size_t>{};
        }
        if (TRY(round({}, "baseline"))) {
            report.outcome = BisectOutcome::not_mod_related;
            return std::vector<std::size_t>{};
        }
        auto guilty = TRY(search(candidates, {}, "search"));
        report.outcome = BisectOutcome::found;
        const NodeSet culprits(guilty.begin(), guilty.end());
        NodeSet libs = dependency_closure(graph_, culprits);
        std::erase_if(libs, [&](std::size_t node) { return culprits.contains(node); });
        if (!libs.empty() && TRY(round(libs, "library"))) {
            return search({libs.begin(), libs.end()}, {}, "library");
        }
        return guilty;
    };
    auto guilty = phases();
    if (!guilty) {
        const auto reason = guilty.error().context.find("reason");
        if (reason == guilty.error().context.end() || reason->second != "bisectCancelled") {
            return std::unexpected(std::move(guilty.error()));
        }
        report.outcome = BisectOutcome::cancelled;
        guilty = std::vector<std::size_t>{};
    }
    const NodeSet culprits(guilty->begin(), guilty->end());
    for (const auto node : culprits) {
        const auto& mod = graph_.nodes[node];
        report.culprits.push_back({mod.file, mod.name, mod.ids});
    }
    for (const auto node : dependency_closure(graph_, culprits)) {
        if (!culprits.contains(node)) {
            report.with_deps.push_back(graph_.nodes[node].file);
        }
    }
    report.rounds = round_;
    report.secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    report.log = std::move(log_);
    return report;
}

// ---- The estimate ----

namespace {

std::optional<std::int64_t> leading_integer(std::string_view text)
{
    std::size_t end = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        ++end;
    }
    std::int64_t value = 0;
    const auto digits = text.substr(text.starts_with('+') ? 1 : 0, end - (text.starts_with('+') ? 1 : 0));
    const auto [ptr, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc{} && ptr == digits.data() + digits.size() ? std::optional(value) : std::nullopt;
}

std::optional<std::tm> parse_local(std::string_view text, const char* pattern)
{
    std::tm time{};
    const std::string copy(text);
    const char* end = strptime(copy.c_str(), pattern, &time);
    if (end == nullptr || *end != '\0') {
        return std::nullopt;
    }
    time.tm_isdst = -1;
    return time;
}

std::optional<double> startup_of(const std::string& name, const std::string& log)
{
    const auto started = parse_local(name.substr(0, name.size() - 4), "%Y%m%d-%H%M%S");
    const auto up = log.find("Sound engine started");
    if (!started || up == std::string::npos) {
        return std::nullopt;
    }
    const std::string_view before = std::string_view(log).substr(0, up);
    std::optional<double> secs;
    if (const auto at = before.rfind("timestamp=\""); at != std::string_view::npos) {
        auto copy = *started;
        const auto millis = leading_integer(before.substr(at + 11));
        if (!millis) {
            return std::nullopt;
        }
        secs = static_cast<double>(*millis - (static_cast<std::int64_t>(std::mktime(&copy)) * 1000)) / 1000.0;
    } else {
        const auto line_start = before.rfind('\n');
        const std::string_view line =
            std::string_view(log).substr(line_start == std::string_view::npos ? 0 : line_start + 1);
        const auto bracket = line.find('[');
        const auto clock =
            bracket == std::string_view::npos ? std::nullopt : parse_local(line.substr(bracket + 1, 8), "%H:%M:%S");
        if (!clock || line.size() < bracket + 9) {
            return std::nullopt;
        }
        const auto of_day = [](const std::tm& time) { return time.tm_hour * 3600 + time.tm_min * 60 + time.tm_sec; };
        auto diff = of_day(*clock) - of_day(*started);
        secs = diff < 0 ? diff + 86'400 : diff;
    }
    if (*secs < 0.5 || *secs >= 900.0) {
        return std::nullopt;
    }
    return std::round(*secs * 10) / 10;
}

} // namespace

std::optional<double> newest_startup_secs(const fs::path& launch_logs_dir)
{
    std::vector<std::string> logs;
    for (auto& name : list_dir_names(launch_logs_dir)) {
        if (name.ends_with(".log")) {
            logs.push_back(std::move(name));
        }
    }
    const auto from = logs.size() > 10 ? logs.size() - 10 : 0;
    for (auto i = logs.size(); i > from; --i) {
        const auto& name = logs[i - 1];
        const auto text = os::read_file(launch_logs_dir / name);
        if (const auto secs = text ? startup_of(name, text::to_valid_utf8(*text)) : std::nullopt) {
            return secs;
        }
    }
    return std::nullopt;
}

BisectEstimate estimate_bisect(const DataPaths& paths, std::string_view id)
{
    const auto graph = build_mod_graph(list_mod_nodes(instance_mods_dir(paths, id)));
    BisectEstimate estimate;
    estimate.mods = graph.nodes.size();
    estimate.candidates = bisect_candidates(graph).size();
    estimate.rounds = initial_bisect_estimate(estimate.candidates);
    estimate.startup_secs = newest_startup_secs(paths.game_logs_dir(id));
    estimate.secs_per_round = estimate.startup_secs ? *estimate.startup_secs + 8.0 : 30.0;
    const auto minutes = std::ceil(estimate.rounds * estimate.secs_per_round / 60.0);
    estimate.minutes = static_cast<std::uint32_t>(std::clamp(minutes, 1.0, 4'294'967'295.0));
    return estimate;
}

} // namespace q7::diag
