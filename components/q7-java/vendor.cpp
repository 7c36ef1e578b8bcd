/*
 * Looks up a vendor's Java build, checks its description and installs it into a runtime folder.
 * Lists come from the source service where one is configured and otherwise from Adoptium itself.
 * An install runs from `find_build` through `package_spec` to a locked `RuntimeFolder`, so no
 * package is requested before vendor, URL, digest and name have passed. `list_vendor_java` uses
 * the same lookup, but for the context's own target and without installing.
 */
#include "q7-java/vendor.hpp"

#include "q7-base/text.hpp"
#include "q7-java/adoptium.hpp"
#include "q7-java/package.hpp"
#include "q7-java/runtime_folder.hpp"
#include "q7-net/get.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace q7::java {

namespace {

// Compared letter for letter, so a name in upper case is unknown. A vendor's name also becomes
// part of the folder name, which this list keeps to known words.
constexpr std::array<std::string_view, 6> known_vendors{"adoptium",  "zulu",     "liberica",
                                                        "microsoft", "corretto", "graalvm"};
// For this long a list is reused, so a build published meanwhile can go unseen.
constexpr Duration list_max_age = 6h;

struct ListResp {
    std::vector<VendorItem> items;
};
Q7_RECORD(ListResp, (items, defaulted));

/// What the source service would list where there is none: Adoptium's build, as Adoptium names it.
Result<std::vector<VendorItem>> adoptium_only(const JavaContext& context, Target target, std::string_view image,
                                              std::uint32_t major)
{
    VendorItem item{.vendor = "adoptium",
                    .name = "Eclipse Temurin",
                    .license = "GPL-2.0-with-classpath-exception",
                    .major = major,
                    .image = std::string(image)};
    // Only the answer that there is no build becomes an unavailable item; a lookup that fails is
    // returned as an error.
    if (const auto package = TRY(find_adoptium_package(context, target, image, major))) {
        item.available = true;
        item.version = package->version;
        item.url = package->url;
        item.sha256 = package->sha256;
        item.size = package->size;
        item.filename = package->filename;
    } else {
        item.why = "Adoptium publishes no build of this version for this platform";
    }
    return std::vector{std::move(item)};
}

Result<std::vector<VendorItem>> find_vendor_java(const JavaContext& context, Target target, std::string_view image,
                                                 std::uint32_t major)
{
    // Refused here, before any request is made.
    if (target.arch == Arch::arm32) {
        return ErrorInfo(ErrorCode::unsupported, "no vendor Java for this platform")
            .with_detail("reason", "javaUnavailable")
            .with_detail("platform", target.label());
    }
    if (!endpoints::has_source_service()) {
        return adoptium_only(context, target, image, major);
    }
    const auto os = service_os_name(target.os);
    // The service's word for arm64 is "aarch64"; the other architectures go by their enum names.
    const auto arch = target.arch == Arch::arm64 ? "aarch64" : enum_name(target.arch);
    const auto url = fmt::format("{}/java/list?major={}&os={}&arch={}&image={}", endpoints::source_api_url(), major, os,
                                 arch, image);
    // The name holds the same four values as the query. With one left out, the list for one
    // platform or image could answer for another.
    const auto cache = context.cache_dir() / fmt::format("vendors-{}-{}-{}-{}.json", major, os, arch, image);
    ListResp list;
    TRY(net::get_cached_fresh(list_max_age, context.http(), url, cache, [&](std::string_view bytes) -> Result<void> {
        // If parsing fails, the lambda returns the error before `list` is assigned, so a broken
        // answer never leaves a half-filled list.
        list = TRY(json::parse<ListResp>(bytes, url));
        return {};
    }));
    return std::move(list.items);
}

/// The items that may name `vendor`'s build. Adoptium's build comes from Adoptium's own answer, as the automatic choice
/// has it: both install into one folder, and a list kept for hours could name the build before the latest, so that
/// the two would replace each other's runtime at every launch.
Result<std::vector<VendorItem>> items_naming(const JavaContext& context, std::string_view vendor, Target target,
                                             std::string_view image, std::uint32_t major)
{
    // For arm32 the call goes on to `find_vendor_java`, which gives the error for an unsupported
    // platform.
    if (vendor == "adoptium" && target.arch != Arch::arm32) {
        return adoptium_only(context, target, image, major);
    }
    return find_vendor_java(context, target, image, major);
}

// The result points into `items` and lasts only as long as that vector. Requiring a URL here is
// what lets `package_spec` use it without another check.
const VendorItem* pick_vendor_item(const std::vector<VendorItem>& items, std::string_view vendor)
{
    const auto found = std::ranges::find_if(
        items, [&](const VendorItem& item) { return item.vendor == vendor && item.available && item.url; });
    return found == items.end() ? nullptr : &*found;
}

Result<VendorItem> find_build(const JavaContext& context, std::string_view vendor, std::uint32_t major, Target target)
{
    if (std::ranges::count(known_vendors, vendor) == 0) {
        return ErrorInfo(ErrorCode::other, "unknown Java vendor").with_detail("vendor", vendor);
    }
    // The first kind of image with an installable build wins, so a vendor without a JRE still
    // gives its JDK. A lookup that fails ends the search and is not taken for a missing build.
    for (const auto image : java_images) {
        const auto items = TRY(items_naming(context, vendor, target, image, major));
        if (const auto* item = pick_vendor_item(items, vendor)) {
            return *item;
        }
    }
    return ErrorInfo(ErrorCode::unsupported, "this vendor does not publish this Java version for this platform")
        .with_detail("reason", "javaVendorUnavailable")
        .with_detail("vendor", vendor)
        .with_detail("major", major)
        .with_detail("platform", target.label());
}

bool is_official_vendor_url(const JavaContext& context, std::string_view url)
{
    // The slash closes the host part: without it, an origin ending in "host" would also accept a
    // URL that goes on as "host.other".
    return std::ranges::any_of(context.config().vendor_origins,
                               [&](const std::string& origin) { return url.starts_with(origin + '/'); });
}

std::optional<std::string> lower_case_digest(const std::optional<std::string>& digest)
{
    // An empty digest counts as none, so it cannot pass for a checksum in `package_spec`. Lower
    // case makes the spelling in a list irrelevant.
    return digest && !digest->empty() ? std::optional(text::to_lower(*digest)) : std::nullopt;
}

Result<net::FileSpec> package_spec(const JavaContext& context, const VendorItem& item)
{
    // The item must have a URL, as those from `pick_vendor_item` do.
    const auto& url = *item.url;
    if (!is_official_vendor_url(context, url)) {
        return ErrorInfo(ErrorCode::other, "Java download URL is not an official vendor host").with_detail("url", url);
    }
    const net::Hashes hashes{.sha1 = lower_case_digest(item.sha1), .sha256 = lower_case_digest(item.sha256)};
    // One digest is enough. If the item has both, both go into the spec.
    if (hashes.empty()) {
        return ErrorInfo(ErrorCode::other, "vendor Java has no checksum — refusing to install")
            .with_detail("vendor", item.vendor);
    }
    // Without a file name the last part of the URL serves: one ending in "/zulu-8+9.tar.gz" gives
    // "zulu-8+9.tar.gz". The origin check has already made sure that there is a slash to find.
    const auto name = item.filename.value_or("").empty() ? url.substr(url.rfind('/') + 1) : *item.filename;
    if (!is_java_package_name(name)) {
        return ErrorInfo(ErrorCode::unsupported, "vendor Java package is not zip / tar.gz").with_detail("file", name);
    }
    // The check above looks at the kind of package, so a name like "../a.zip" gets past it and is
    // refused here.
    auto path = TRY(normalize_rel_path(name));
    return net::FileSpec{.urls = {url}, .path = std::move(path), .hashes = hashes};
}

} // namespace

Result<std::vector<VendorItem>> list_vendor_java(const JavaContext& context, std::uint32_t major)
{
    auto items = TRY(find_vendor_java(context, context.own_target(), "jre", major));
    // The second lookup is needed only if a JRE is missing. An empty list also ends here, as there
    // is nothing to fill in.
    if (std::ranges::all_of(items, &VendorItem::available)) {
        return items;
    }
    // The JDKs are only a supplement, so a failed lookup counts as an empty list and the JRE list
    // is still returned.
    const auto jdks = find_vendor_java(context, context.own_target(), "jdk", major).value_or(std::vector<VendorItem>());
    for (auto& item : items) {
        // An unavailable item gives way to the same vendor's JDK. Where there is none it stays,
        // along with its reason.
        if (const auto* jdk = item.available ? nullptr : pick_vendor_item(jdks, item.vendor)) {
            item = *jdk;
        }
    }
    return items;
}

Result<InstalledJava> install_vendor_java(const JavaContext& context, std::string_view vendor, std::uint32_t major,
                                          Target target, const ProgressReporter& progress)
{
    progress.stage(LaunchStage::java, 0, 1);
    const auto item = TRY(find_build(context, vendor, major, target));
    const auto package = TRY(package_spec(context, item));
    // Vendor and major name the folder, as in "zulu-8", so another build of the same major takes
    // the place of the old one.
    const auto name = fmt::format("{}-{}", vendor, major);
    // The lock is taken after the checks, so a refused item does not make other installs wait.
    // `folder` lives until the function returns, which also covers the look at the installed home.
    const auto folder = TRY(RuntimeFolder::lock(context, target, name));
    const auto home = TRY(folder.install_package(package, ".q7-vendor", vendor, progress));
    progress.stage(LaunchStage::java, 1, 1);
    return installed_at(home, target, JavaSource::vendor, name, item.version.value_or(""), major);
}

} // namespace q7::java
