/*
 * Builds the list of an instance's content, from its record and from the files in its game folder.
 * Recorded entries already carry their source and ids, while loose files are first hashed and
 * recognised by hash. Both then go through `described`, which uses those ids or hashes to ask the
 * catalogs for what is still lacking. Facts only fill fields that are empty, so what is known
 * first stays.
 */
#include "app/content/rows.hpp"

#include "app/content/catalogs.hpp"
#include "app/content/facts.hpp"
#include "app/content/file_hashes.hpp"
#include "app/core/app_state.hpp"
#include "q7-base/text.hpp"
#include "q7-base/threads.hpp"
#include "q7-content/folder/listing.hpp"
#include "q7-content/lists.hpp"

namespace q7::app {
namespace {

using namespace content;
using Rows = std::vector<ContentRow>;

// A field that has a value keeps it, and an empty text does not count as a fact: a later catalog
// can still fill the field.
void add_facts(ContentRow& row, const Facts& facts)
{
    const auto fill = [](std::optional<std::string>& field, const std::optional<std::string>& fact) {
        if (!field && fact != "") {
            field = fact;
        }
    };
    fill(row.project_id, facts.project_id);
    fill(row.version_id, facts.version_id);
    fill(row.slug, facts.slug);
    fill(row.title, facts.title);
    fill(row.icon_url, facts.icon_url);
    fill(row.version_number, facts.version_number);
}

/// Which catalog a file is, by its SHA-1, is kept for the process: a file's bytes do not change. What the catalogs say
/// of a project or version is asked anew for each listing, so that a changed title or a project missing from one reply
/// does not stay.
struct IdentificationCache {
    Answers modrinth_by_sha1;
    Answers curseforge_by_sha1;
    CfFingerprints fingerprints;
};

/// Without every trailing ".disabled": a file switched off twice still shows its own name.
std::string display_file_name(std::string_view file)
{
    // Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole name is kept.
    // "mods/a.jar.disabled.disabled" becomes "a.jar".
    auto name = file.substr(file.rfind('/') + 1);
    while (const auto plain = text::strip_suffix(name, disabled_suffix)) {
        name = *plain;
    }
    return std::string(name);
}

// Title, icon and version number are not set here; `described` asks for them.
ContentRow recorded_row(const InstalledContent& entry)
{
    return {
        .file = entry.file.str(),
        .file_name = display_file_name(entry.file.str()),
        .sha1 = entry.sha1,
        .enabled = entry.enabled,
        .locked = entry.locked,
        .from_pack = entry.from_pack,
        .content_type = entry.content_type,
        .source = entry.source,
        .project_id = entry.project_id,
        .version_id = entry.version_id,
        .slug = entry.slug,
        .managed = true,
        .perf = entry.managed == "perf",
    };
}

// Gives one row for each file in the same order, which local_rows needs to pair them by index. The
// rows exist before the threads start and each thread writes to its own index, so no lock is
// needed.
Rows hashed_rows(AppState& app, const std::vector<LocalFile>& files)
{
    auto& hashes = app.part<FileHashes>();
    Rows rows(files.size());
    parallel_for(files.size(), processor_count(), [&](std::size_t index) {
        const auto& file = files[index];
        // Once the app is quitting, the files that remain get an empty hash instead of being read,
        // and so are not looked up.
        const bool hashable = !file.is_dir && !app.quitting().stop_requested();
        rows[index] = {
            .file = file.name,
            .file_name = display_file_name(file.name),
            .sha1 = hashable ? hashes.sha1_of(file.path, file.size, file.modified).value_or("") : "",
            .enabled = file.enabled,
            .content_type = file.kind,
            .is_dir = file.is_dir,
        };
    });
    return rows;
}

/// CurseForge is asked only about what Modrinth has said that it does not know.
Rows local_rows(AppState& app, const std::vector<LocalFile>& files)
{
    auto rows = hashed_rows(app, files);
    std::map<std::string, fs::path> paths;
    Keys sha1s;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (!rows[index].sha1.empty()) {
            sha1s.push_back(rows[index].sha1);
            // Of two files with the same hash the first path is kept; their bytes are the same, so
            // either will do.
            paths.emplace(rows[index].sha1, files[index].path);
        }
    }
    const auto recognise = [&](ContentSource source, Answers& answers, const Answers::Ask& ask) {
        const auto answered = answers.about(sha1s, ask);
        // Leaves the hashes that the catalog has answered for and does not know. If it knows a,
        // does not know b and gives no answer for c, only b goes on to the next catalog; c stays
        // unrecognised in this listing.
        std::erase_if(sha1s, [&](const auto& sha1) { return !answered.contains(sha1) || answered.at(sha1); });
        // Goes over the rows and not the hashes, so that copies of one file are all filled in.
        for (auto& row : rows) {
            if (const auto* facts = value_at(answered, row.sha1); facts && *facts) {
                row.source = source;
                add_facts(row, **facts);
            }
        }
    };
    auto& cache = app.part<IdentificationCache>();
    recognise(ContentSource::modrinth, cache.modrinth_by_sha1,
              [&](const Keys& open) { return ask_modrinth_by_sha1(catalogs(app), open); });
    // CurseForge matches files by a fingerprint of its own and not by SHA-1, so the paths go along
    // with the hashes.
    recognise(ContentSource::curse_forge, cache.curseforge_by_sha1,
              [&](const Keys& open) { return cache.fingerprints.ask(catalogs(app), open, paths); });
    return rows;
}

/// A question that is put about every row of one source.
struct Lookup {
    ContentSource source;
    /// Empty for a row that needs no answer.
    std::string (*key_of)(const ContentRow&);
    // Must give its facts under the same keys that `key_of` makes, or they will not find their
    // rows.
    Result<FactsByKey> (*ask)(const Catalogs&, const Keys&);
};

std::string project_key(const ContentRow& row)
{
    return row.project_id.value_or("");
}

// A row that already has its version number needs no question.
std::string version_key(const ContentRow& row)
{
    return row.version_number ? "" : row.version_id.value_or("");
}

std::string sha1_key(const ContentRow& row)
{
    return row.sha1;
}

// A row has one source, so at most two of these concern it, and a local row matches none.
constexpr std::array<Lookup, 5> lookups{{
    {ContentSource::modrinth, project_key, ask_modrinth_projects},
    {ContentSource::modrinth, version_key, ask_modrinth_versions},
    {ContentSource::curse_forge, project_key, ask_curseforge_projects},
    {ContentSource::curse_forge, version_key, ask_curseforge_files},
    {ContentSource::hubkvn, sha1_key, ask_hub_by_sha1},
}};

Rows described(AppState& app, const Rows& rows)
{
    // The threads take their keys from the unchanged `rows` and write to this guarded copy, so no
    // lookup depends on how far another has come.
    Guarded<Rows> completed(rows);
    parallel_for(lookups.size(), lookups.size(), [&](std::size_t which) {
        const auto& lookup = lookups[which];
        Keys row_keys;
        for (const auto& row : rows) {
            // The empty text holds the place of a row that is not asked about, so that index n
            // means the same row in both lists. Sources Modrinth, local, Modrinth give "P1", "",
            // "P2", and only P1 and P2 are asked.
            row_keys.push_back(row.source == lookup.source ? lookup.key_of(row) : "");
        }
        auto keys = row_keys;
        std::erase(keys, "");
        // Lives for this one lookup, so titles and version numbers are not remembered.
        Answers answers;
        const auto answered = answers.about(keys, [&](const Keys& open) { return lookup.ask(catalogs(app), open); });
        for (std::size_t index = 0; index < rows.size(); ++index) {
            if (const auto* facts = value_at(answered, row_keys[index]); facts && *facts) {
                add_facts((*completed.lock())[index], **facts);
            }
        }
    });
    return completed.copy();
}

} // namespace

Result<Rows> identify_local_files(AppState& app, std::string_view id)
{
    // Loading the instance is the one step whose failure fails the listing.
    const auto instance = TRY(app.instances().load(id));
    Rows rows;
    std::ranges::transform(instance.content, std::back_inserter(rows), recorded_row);
    Rows local;
    // The two tasks write to different variables, and both must be done before the lists are
    // joined.
    run_together({
        [&] { rows = described(app, rows); },
        [&] { local = described(app, local_rows(app, list_content_files(app.instances().game_dir(id), instance))); },
    });
    append(rows, std::move(local));
    return rows;
}

} // namespace q7::app
