#pragma once

// The document that describes one game version. A mod loader's profile is such a document too, and names the version
// that it completes in `inherits_from`.

#include "q7-meta/arguments.hpp"

namespace q7::meta {

struct Download {
    /// Of a library: below the libraries folder.
    std::optional<std::string> path;
    std::optional<std::string> sha1;
    std::optional<std::uint64_t> size;
    /// Empty for a library that a loader's installer puts in place.
    std::string url;
};
Q7_RECORD(Download, (path, omit_absent), sha1, size, url);

struct LibDownloads {
    std::optional<Download> artifact;
    /// The jars of native code, by classifier.
    std::optional<std::map<std::string, Download>> classifiers;
};
Q7_RECORD_WITH(LibDownloads, (omit_absent), artifact, classifiers);

struct Extract {
    /// Prefixes of the entries that are not unpacked.
    std::vector<std::string> exclude;
};
Q7_RECORD(Extract, (exclude, defaulted));

struct Library {
    /// A Maven coordinate.
    std::string name;
    std::optional<LibDownloads> downloads;
    /// For each system, the classifier of the jar to unpack; it may hold "${arch}".
    std::optional<std::map<std::string, std::string>> natives;
    std::optional<Extract> extract;
    std::vector<Rule> rules;
    /// The Maven repository, digest and size of a library without `downloads`.
    std::optional<std::string> url;
    std::optional<std::string> sha1;
    std::optional<std::uint64_t> size;
    /// False for a library that only a server needs.
    std::optional<bool> clientreq;

    /// Null when `downloads` names no jar of the library's own.
    const Download* artifact() const;
    /// Null when `downloads` names no jar with this classifier.
    const Download* classified(const std::string& classifier) const;
};
Q7_RECORD_WITH(Library, (omit_absent), name, downloads, natives, extract, (rules, defaulted, omit_empty), url, sha1,
               size, clientreq);

struct AssetIndexRef {
    std::string id;
    std::string sha1;
    std::uint64_t size = 0;
    std::optional<std::uint64_t> total_size;
    std::string url;
};
Q7_RECORD(AssetIndexRef, id, sha1, size, total_size, url);

struct JavaVersion {
    /// A runtime of Mojang's index: "java-runtime-gamma".
    std::string component;
    std::uint32_t major_version = 0;
};
Q7_RECORD(JavaVersion, component, major_version);

struct LoggingFile {
    /// The file's name.
    std::string id;
    std::string sha1;
    std::uint64_t size = 0;
    std::string url;
};
Q7_RECORD(LoggingFile, id, sha1, size, url);

struct LoggingConfig {
    /// The JVM argument, with "${path}" for the file.
    std::string argument;
    LoggingFile file;
    std::string type;
};
Q7_RECORD(LoggingConfig, argument, file, type);

struct Logging {
    std::optional<LoggingConfig> client;
};
Q7_RECORD(Logging, (client, omit_absent));

struct VersionJson {
    std::string id;
    std::optional<std::string> inherits_from;
    std::optional<std::string> type;
    std::optional<std::string> main_class;
    /// The game's arguments in one text, as versions before 1.13 give them.
    std::optional<std::string> minecraft_arguments;
    std::optional<Arguments> arguments;
    std::vector<Library> libraries;
    std::optional<AssetIndexRef> asset_index;
    std::optional<std::string> assets;
    std::optional<std::map<std::string, Download>> downloads;
    std::optional<JavaVersion> java_version;
    std::optional<Logging> logging;
    std::optional<std::string> release_time;
    std::optional<std::string> time;
    std::optional<std::uint32_t> minimum_launcher_version;
    std::optional<std::uint32_t> compliance_level;

    /// The entry of `downloads` with this name ("client", "server"), or null.
    const Download* download(const std::string& name) const;
};
Q7_RECORD_WITH(VersionJson, (omit_absent), id, inherits_from, type, main_class, minecraft_arguments, arguments,
               (libraries, defaulted), asset_index, assets, downloads, java_version, logging, release_time, time,
               minimum_launcher_version, compliance_level);

/// `source` is the path or URL that an error names.
Result<VersionJson> parse_version_json(std::string_view bytes, std::string_view source);

/// `child` completed by `parent`. The child's fields win, the parent's arguments come first, and a library of the child
/// takes the place of the parent's other versions of it. The result inherits from what the parent inherits from.
VersionJson merge_version_json(VersionJson child, VersionJson parent);

} // namespace q7::meta
