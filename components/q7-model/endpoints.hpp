#pragma once

// Every host that the launcher talks to. Addresses are https and have no "/" at the end unless a comment says so.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace q7::endpoints {

// The game's own services.

inline constexpr std::string_view mojang_meta = "https://piston-meta.mojang.com";
/// The older metadata host, which also serves the Java index.
inline constexpr std::string_view mojang_launcher_meta = "https://launchermeta.mojang.com";
inline constexpr std::string_view version_manifest = "https://piston-meta.mojang.com/mc/game/version_manifest_v2.json";
inline constexpr std::string_view java_runtime_index =
    "https://launchermeta.mojang.com/v1/products/java-runtime/2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json";
inline constexpr std::string_view mojang_libraries = "https://libraries.minecraft.net";
inline constexpr std::string_view mojang_assets = "https://resources.download.minecraft.net";
inline constexpr std::string_view minecraft_eula = "https://aka.ms/MinecraftEULA";

// Mod loaders.

inline constexpr std::string_view maven_central = "https://repo1.maven.org/maven2";
inline constexpr std::string_view fabric_meta = "https://meta.fabricmc.net/v2";
inline constexpr std::string_view quilt_meta = "https://meta.quiltmc.org/v3";
inline constexpr std::string_view quilt_maven = "https://maven.quiltmc.org/repository/release";
inline constexpr std::string_view legacy_fabric_meta = "https://meta.legacyfabric.net/v2";
inline constexpr std::string_view babric_meta = "https://meta.babric.glass-launcher.net/v2";
inline constexpr std::string_view forge_maven = "https://maven.minecraftforge.net";
inline constexpr std::string_view forge_files = "https://files.minecraftforge.net";
inline constexpr std::string_view neoforge_maven = "https://maven.neoforged.net/releases";

// Java.

inline constexpr std::string_view adoptium_api = "https://api.adoptium.net/v3";
/// The only hosts from which a vendor's Java build is downloaded.
inline constexpr std::array<std::string_view, 7> java_vendor_hosts{
    "github.com",          "cdn.azul.com",         "aka.ms",           "corretto.aws",
    "download.oracle.com", "download.bell-sw.com", "api.adoptium.net",
};

// The Java agent that points the game at a skin server.

inline constexpr std::array<std::string_view, 2> authlib_injector_downloads{
    "https://github.com/yushijinhun/authlib-injector/releases/download/v1.2.8/authlib-injector-1.2.8.jar",
    "https://authlib-injector.yushi.moe/artifact/56/authlib-injector-1.2.8.jar",
};
inline constexpr std::string_view authlib_injector_source = "https://github.com/yushijinhun/authlib-injector";

// Content.

/// `Q7_MR_URL`, else Modrinth's public API.
std::string modrinth_api();
inline constexpr std::string_view modrinth_site = "https://modrinth.com";
inline constexpr std::string_view curseforge_site = "https://www.curseforge.com";
inline constexpr std::string_view curseforge_domain = "curseforge.com";
inline constexpr std::string_view curseforge_cdn_domain = "forgecdn.net";
inline constexpr std::array<std::string_view, 3> curseforge_cdn_hosts{
    "edge.forgecdn.net",
    "mediafilez.forgecdn.net",
    "media.forgecdn.net",
};

// Server software and plugins.

inline constexpr std::string_view paper_api = "https://fill.papermc.io/v3";
inline constexpr std::string_view purpur_api = "https://api.purpurmc.org/v2/purpur";
inline constexpr std::string_view spigot_hub = "https://hub.spigotmc.org";
inline constexpr std::string_view mohist_api = "https://api.mohistmc.com";
inline constexpr std::string_view magma_site = "https://magmafoundation.org";
inline constexpr std::string_view magma_maven = "https://repo.magmafoundation.org/releases";
inline constexpr std::string_view github_api = "https://api.github.com";
inline constexpr std::string_view sponge_api = "https://dl-api.spongepowered.org/v2";
inline constexpr std::string_view hangar_api = "https://hangar.papermc.io/api/v1";
inline constexpr std::string_view hangar_site = "https://hangar.papermc.io";
inline constexpr std::string_view spiget_api = "https://api.spiget.org/v2";
inline constexpr std::string_view spigot_site = "https://www.spigotmc.org";
inline constexpr std::string_view polymart_api = "https://api.polymart.org/v1";
inline constexpr std::string_view polymart_site = "https://polymart.org";

// The maker's services. They decide what code runs, so the domain is a build option whose default nobody can
// register. A variable named below overrides its address unless it is blank, and is read at each call.

/// `KVN_DOMAIN`: the web site, with all its subdomains.
std::string_view maker_domain();
/// "cdn.<domain>": files and pictures of the catalog.
std::string maker_cdn_domain();
std::string contact_address();

/// "https://<domain>": the site with the catalog's pages and the help pages.
std::string maker_site();
/// "https://api.<domain>"
std::string maker_api();
/// "https://dl.<domain>"
std::string maker_downloads();
/// "https://textures.<domain>"
std::string maker_textures();
/// "https://reports.<domain>": crash and problem reports.
std::string maker_reports();

/// `Q7_WWW_URL`, else the site: the sign-in page and the token grants.
std::string web_base_url();
/// `Q7_ID_URL`, else "https://id.<domain>": profiles, wardrobes and game sessions.
std::string id_base_url();
/// `Q7_HUB_URL`, else "/hub/v1" of the API: the catalog.
std::string hub_api();
/// `Q7_CF_URL`, else "/cf/v1" of the API: the gateway to CurseForge.
std::string curseforge_gateway();

/// `Q7_SRC_URL`, else "/src/v1" of the API: server software, plugins and vendors' Java builds.
std::string source_api_url();
/// Whether `Q7_SRC_URL` or `KVN_DOMAIN` names a source service that can exist.
bool has_source_service();

/// `Q7_META_API`, else "/meta/v1" of the API; none when the variable says "off". Serves the crash rules.
std::optional<std::string> meta_api();
/// The same as a mirror of the game's metadata, which a blank variable switches off too.
std::optional<std::string> meta_mirror_base();

/// The release manifests of `channel`, in order: `Q7_UPDATE_ENDPOINT` with "{channel}" filled in, else the maker's two.
std::vector<std::string> update_manifest_urls(std::string_view channel);

} // namespace q7::endpoints
