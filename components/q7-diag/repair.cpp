/*
 * Hashes the stored objects that one instance uses, mends damaged ones and puts right the game
 * folders that hold bad copies. A run first goes through the instance's own entries, healing
 * objects as it meets them, and only then through the other instances, for the objects healed on
 * the way. The sets of verified and broken digests keep an object shared by several entries from
 * being verified or healed twice. An error from putting a file back into a game folder ends the
 * run without a report.
 */
#include "q7-diag/repair.hpp"

#include "q7-base/text.hpp"
#include "q7-content/folder/entries.hpp"
#include "q7-net/file_sha1.hpp"
#include "q7-os/files.hpp"
#include "q7-os/links.hpp"

#include <algorithm>
#include <set>

namespace q7::diag {

namespace {

// False also when no digest can be had, so the callers treat such a file as a wrong one.
bool has_digest(const fs::path& file, const Sha1& sha1)
{
    const auto actual = net::file_sha1(file);
    return actual && text::equals_ignore_case(*actual, sha1.str());
}

/// A separate copy in the game folder that is still right.
bool good_copy(const fs::path& file, const fs::path& object, const Sha1& sha1)
{
    // A file that is the object itself shares its damage and can't heal it. The hash comes last,
    // as it reads the whole file.
    return os::is_file(file) && !os::same_file(file, object) && has_digest(file, sha1);
}

class Repair {
public:
    explicit Repair(const RepairInput& input) : input_(input) {}

    Result<RepairReport> run()
    {
        for (const auto& entry : input_.instance.content) {
            TRY(check_entry(entry));
        }
        for (const auto& sha1 : repaired_) {
            TRY(mend_others(sha1));
        }
        return std::move(report_);
    }

private:
    Result<void> check_entry(const InstalledContent& entry)
    {
        ++report_.content_checked;
        const auto sha1 = Sha1::parse(entry.sha1);
        // Without a valid digest there is no object to look up; the entry counts as checked and as
        // not repaired.
        if (!sha1) {
            report_.not_repaired.push_back(entry.file.str());
            return {};
        }
        const auto game_dir = input_.paths.game_dir(input_.instance.id);
        const auto file = content::toggle_disabled_name(game_dir, entry);
        const auto object = input_.store.path_of(*sha1);
        // insert() tells whether this digest is new, so verify and heal run at most once for an
        // object; later entries with the same digest go by broken_.
        if (verified_.insert(sha1->str()).second && !input_.store.verify(*sha1).ok() &&
            !heal(entry, *sha1, file, object)) {
            // The object is known to be damaged; an entry whose copy could not heal it stays broken, and its file
            // is left alone rather than replaced by the damage.
            broken_.insert(sha1->str());
        }
        if (broken_.contains(sha1->str())) {
            report_.not_repaired.push_back(entry.file.str());
            return {};
        }
        if (!os::is_file(object)) {
            report_.not_repaired.push_back(entry.file.str());
            return {};
        }
        if (os::same_file(file, object)) {
            // The file is the object itself, so it needs no placing; it counts as fixed only if
            // this run healed the object.
            report_.content_fixed += std::ranges::find(repaired_, *sha1) != repaired_.end() ? 1 : 0;
        } else if (!has_digest(file, *sha1)) {
            if (auto placed = input_.store.place(*sha1, file); !placed) {
                return std::move(placed).error().with_detail("file", entry.file.str());
            }
            ++report_.content_fixed;
        }
        return {};
    }

    /// Mends the object from the game folder's own copy, else from a download.
    bool heal(const InstalledContent& entry, const Sha1& sha1, const fs::path& file, const fs::path& object)
    {
        bool healed = false;
        if (good_copy(file, object, sha1)) {
            // If this fails, the download below is still tried. The source here is the game
            // folder's own file, hence keep.
            healed = input_.store.place_checked(sha1, file, store::GoodCopy::keep).has_value();
        }
        if (!healed) {
            // fetch must be set: calling an empty std::function throws.
            const auto fetched = input_.fetch(entry);
            healed = fetched && input_.store.place_checked(sha1, *fetched, store::GoodCopy::temporary).has_value();
        }
        if (healed) {
            repaired_.push_back(sha1);
            ++report_.objects_repaired;
        }
        return healed;
    }

    Result<void> mend_others(const Sha1& sha1)
    {
        const auto object = input_.store.path_of(sha1);
        for (const auto& other : input_.instances) {
            if (other.id == input_.instance.id) {
                continue;
            }
            const auto game_dir = input_.paths.game_dir(other.id);
            for (const auto& entry : other.content) {
                if (!text::equals_ignore_case(entry.sha1, sha1.str())) {
                    continue;
                }
                const auto file = content::toggle_disabled_name(game_dir, entry);
                AffectedFile affected{other.id, other.name, entry.file.str()};
                if (!os::same_file(file, object)) {
                    // A separate copy that is right was not affected and is not reported. A link
                    // was healed with the object and is reported with replaced left false.
                    if (has_digest(file, sha1)) {
                        continue;
                    }
                    if (auto placed = input_.store.place(sha1, file); !placed) {
                        return std::move(placed).error().with_detail("instance", other.id);
                    }
                    affected.replaced = true;
                }
                report_.affected.push_back(std::move(affected));
            }
        }
        return {};
    }

    const RepairInput& input_;
    RepairReport report_;
    std::set<std::string> verified_;
    std::set<std::string> broken_;
    std::vector<Sha1> repaired_;
};

} // namespace

Result<RepairReport> repair_content(const RepairInput& input)
{
    return Repair(input).run();
}

Result<std::optional<net::FileSpec>> modrinth_file_spec(const content::MrVersion& version, std::string_view sha1)
{
    const auto file = std::ranges::find_if(version.files, [&](const content::MrFile& each) {
        return each.hashes.sha1 && text::equals_ignore_case(*each.hashes.sha1, sha1);
    });
    if (file == version.files.end()) {
        // No match is a success with an empty optional, not an error; files without a SHA-1 are
        // passed over.
        return std::nullopt;
    }
    // Checked before the record is built: a return from inside its initializer would leak what was built so far.
    auto path = TRY(normalize_rel_path(sha1));
    return net::FileSpec{.urls = {file->url},
                         .path = std::move(path),
                         .size = file->size,
                         .hashes = {.sha1 = std::string(sha1), .sha512 = file->hashes.sha512}};
}

} // namespace q7::diag
