#pragma once

// What CurseForge's numbers mean, and which of a project's files an instance should get.

#include "q7-content/curseforge/records.hpp"

namespace q7::content {

/// Any class that the launcher does not know is a mod.
ContentKind cf_content_kind(const CfMod& project);
std::uint32_t cf_class_id(ContentKind kind);
Stability cf_stability(std::uint32_t release_type);

/// The numbers of the loaders whose mods `loader` runs, its own first; none for vanilla.
std::vector<std::uint32_t> cf_loader_types(LoaderKind loader);
std::optional<LoaderKind> cf_loader_from_type(std::optional<std::uint32_t> type);
/// The loaders that the file's `game_versions` name.
std::vector<LoaderKind> cf_file_loaders(const CfFile& file);

/// In lower case.
std::optional<std::string> cf_file_sha1(const CfFile& file);
std::optional<std::string> cf_file_md5(const CfFile& file);
/// Not rejected, flagged as malware or deleted.
bool is_cf_file_available(const CfFile& file);
/// Whether a modpack's file may be installed as the pack: marked available (a file that does not say so is not), not
/// withdrawn, and no server pack.
bool is_cf_pack_file(const CfFile& file);

/// A file that names no loader suits any.
bool cf_file_suits_loader(const CfFile& file, LoaderKind loader);
/// Whether the file is for the instance's game version and, when `kind` is a mod, for its loader.
bool cf_mod_supports_version(const CfFile& file, const Instance& instance, ContentKind kind);
/// The newest release among the available files that fit, else the newest of them.
std::optional<CfFile> pick_cf_file(const std::vector<CfFile>& files, const Instance& instance, ContentKind kind);

/// The project's page, when it is on CurseForge's site.
std::optional<std::string> cf_project_page(const CfMod& project);
/// Where the player downloads the file by hand.
std::string cf_download_page(const CfMod& project, std::uint32_t file_id);

} // namespace q7::content
