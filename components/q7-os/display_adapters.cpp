/*
 * Lists the machine's graphics adapters with their names and video memory, from what the kernel
 * shows below `root`. `display_adapters` goes through the PCI devices and keeps those of the
 * display class. Each is looked up in the list of PCI ids by vendor and device, and `adapter_name`
 * shapes the result; the memory comes from the kernel driver's file or from NVIDIA's library. What
 * cannot be read turns into a substitute name or a zero, so the adapter is still listed.
 */
#include "q7-base/scope_exit.hpp"
#include "q7-base/units.hpp"
#include "q7-os/hardware.hpp"
#include "q7-os/kernel_file.hpp"

#include <dlfcn.h>
#include <fmt/core.h>

#include <algorithm>
#include <array>

namespace q7::os {
namespace {

// The class file holds a number such as "0x030000", whose first two digits are the base class.
// Comparing these alone takes in VGA and 3D controllers alike.
constexpr std::string_view display_class = "0x03";
constexpr std::string_view intel = "8086";
constexpr std::string_view amd = "1002";
constexpr std::string_view nvidia = "10de";

/// Intel's graphics inside the processor are always this device.
constexpr std::string_view intel_built_in_slot = ":00:02.0";

/// AMD's processors with graphics, which the list of PCI ids knows by these code names.
constexpr std::array amd_processors{
    "Kaveri",  "Kabini",   "Mullins",       "Wani",      "Stoney",    "Raven",     "Picasso",
    "Renoir",  "Lucienne", "Cezanne",       "Barcelo",   "Rembrandt", "Mendocino", "VanGogh",
    "Raphael", "Phoenix",  "Granite Ridge", "HawkPoint", "Strix",     "Krackan",
};

struct PciDevice {
    /// "0000:01:00.0"
    std::string slot;
    /// Four hexadecimal digits each.
    std::string vendor_id;
    std::string device_id;
};

std::string read_pci_id(const fs::path& file)
{
    // The kernel writes "0x8086", while the list of ids and the constants above have "8086".
    return text::replace_all(read_kernel_file(file), "0x", "");
}

std::string read_pci_names(const fs::path& root)
{
    // The first of the two places that can be read wins. With neither, the names are empty and
    // `look_up` falls back to the bare ids.
    const auto names = read_file(root / "usr/share/misc/pci.ids");
    return names ? *names : read_file(root / "usr/share/hwdata/pci.ids").value_or("");
}

struct ListedNames {
    std::string vendor;
    std::string device;
};

/// The list has a line "<id>  <name>" for each vendor, and below it the same after a tab for each of its devices.
ListedNames look_up(std::string_view names, const PciDevice& pci)
{
    // The text after the vendor's id begins with the vendor's name, so the first line fills
    // `vendor` and later ones are compared as devices. The line break in the search keeps an id
    // from matching in the middle of a line. The loop stops at the next vendor, which may use the
    // same device id for something else. Lines for subsystems begin with two tabs and so do not
    // match the prefix.
    ListedNames found{.device = fmt::format("device {}:{}", pci.vendor_id, pci.device_id)};
    const auto section = text::split_once(names, fmt::format("\n{}  ", pci.vendor_id)).value_or(text::Halves());
    const auto device_prefix = fmt::format("\t{}  ", pci.device_id);
    for (const auto line : text::lines(section.second)) {
        if (found.vendor.empty()) {
            found.vendor = line;
        } else if (const auto name = text::strip_prefix(line, device_prefix)) {
            found.device = *name;
        } else if (!line.starts_with('\t') && !line.starts_with('#')) {
            break;
        }
    }
    return found;
}

/// "GeForce RTX 3060" of "GA106 [GeForce RTX 3060]".
std::string_view model_of(std::string_view listed)
{
    const auto halves = text::split_once(listed, "[");
    // Without a closing bracket, `find` gives `npos` and the rest of the text is taken.
    return halves ? halves->second.substr(0, halves->second.find(']')) : listed;
}

/// Graphics inside the processor must be known by their name, as they are on other systems.
std::string adapter_name(const PciDevice& pci, const ListedNames& listed)
{
    const auto model = model_of(listed.device);
    if (pci.vendor_id == intel) {
        // A model such as "UHD Graphics 630" already tells that it is built in and becomes "Intel
        // UHD Graphics 630". Another model in the built-in slot is put in brackets after "Intel(R)
        // Graphics".
        const bool named_as_built_in = model.starts_with("HD") || model.starts_with("UHD") || model.starts_with("Iris");
        return pci.slot.ends_with(intel_built_in_slot) && !named_as_built_in
                   ? fmt::format("Intel(R) Graphics ({})", model)
                   : fmt::format("Intel {}", model);
    }
    if (pci.vendor_id == amd) {
        // The code name is sought in the full listed name, because `model` may have lost it:
        // "Cezanne [Radeon Vega Series]" leaves "Radeon Vega Series" and becomes "AMD Radeon(TM)
        // Graphics (Radeon Vega Series)".
        return std::ranges::any_of(amd_processors, [&](const char* code) { return listed.device.starts_with(code); })
                   ? fmt::format("AMD Radeon(TM) Graphics ({})", model)
                   : fmt::format("AMD {}", model);
    }
    // Trimmed because a vendor that is not listed is empty and would leave a blank in front.
    return std::string(text::trim(fmt::format("{} {}", pci.vendor_id == nvidia ? "NVIDIA" : listed.vendor, model)));
}

// The function's type is made up from the arguments, so each must have the very type that the
// library's C interface declares; the compiler cannot check it. A missing function counts as a
// failed call, and 0 is the library's code for success.
template <class... Args>
bool call_nvml(void* library, const char* name, Args... args)
{
    const auto function = reinterpret_cast<int (*)(Args...)>(dlsym(library, name));
    return function != nullptr && function(args...) == 0;
}

/// NVIDIA's own driver tells of its memory only through its management library.
std::uint64_t nvidia_memory(const std::string& slot)
{
    void* library = dlopen("libnvidia-ml.so.1", RTLD_NOW | RTLD_NODELETE);
    if (library == nullptr || !call_nvml(library, "nvmlInit_v2")) {
        return 0;
    }
    // Set up only after the initialisation succeeded, so each shutdown has its counterpart,
    // whichever way the function is left.
    const ScopeExit shut_down([&] { call_nvml(library, "nvmlShutdown"); });
    void* device = nullptr;
    // Takes the place of the library's memory structure, three 64-bit numbers in this order, so
    // its size and order must stay.
    std::array<std::uint64_t, 3> total_free_used{};
    const bool told = call_nvml(library, "nvmlDeviceGetHandleByPciBusId_v2", slot.c_str(), &device) &&
                      call_nvml(library, "nvmlDeviceGetMemoryInfo", device, total_free_used.data());
    return told ? total_free_used.front() : 0;
}

std::uint64_t video_memory(const fs::path& device_dir, const PciDevice& pci)
{
    // A driver that does not offer this file leaves an empty text, which is no number. Then the
    // name of the bound driver decides whether NVIDIA's library is worth asking.
    if (const auto bytes = text::to_number<std::uint64_t>(read_kernel_file(device_dir / "mem_info_vram_total"))) {
        return *bytes;
    }
    return real_path(device_dir / "driver").filename() == "nvidia" ? nvidia_memory(pci.slot) : 0;
}

} // namespace

std::vector<DisplayAdapter> display_adapters(const fs::path& root)
{
    const auto names = read_pci_names(root);
    std::vector<DisplayAdapter> adapters;
    for (const auto& entry : list_dir(root / "sys/bus/pci/devices").value_or(std::vector<DirEntry>())) {
        if (read_kernel_file(entry.path / "class").starts_with(display_class)) {
            // All three fields are strings, so the compiler would not notice if the vendor and the
            // device were swapped.
            const PciDevice pci{entry.name, read_pci_id(entry.path / "vendor"), read_pci_id(entry.path / "device")};
            adapters.push_back({adapter_name(pci, look_up(names, pci)), video_memory(entry.path, pci) / MiB});
        }
    }
    return adapters;
}

} // namespace q7::os
