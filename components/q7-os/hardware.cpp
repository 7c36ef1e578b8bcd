/*
 * Reads memory, processor and disk facts from the text files that the kernel keeps under /proc and
 * /sys, looked up below a root that the caller gives. What is not found becomes zero, an empty
 * name or nothing, not an error. For a disk the way leads from the path to its mount, from there
 * to the block device, and then to that device's rotational flag.
 */
#include "q7-os/hardware.hpp"

#include "q7-base/units.hpp"
#include "q7-os/kernel_file.hpp"

namespace q7::os {
namespace {

/// The values of `key` in a table of "key : value" lines.
std::vector<std::string_view> values_of(std::string_view table, std::string_view key)
{
    std::vector<std::string_view> values;
    for (const auto line : text::lines(table)) {
        if (const auto entry = text::split_once(line, ":"); entry && text::trim(entry->first) == key) {
            values.push_back(text::trim(entry->second));
        }
    }
    return values;
}

std::uint64_t megabytes_of(std::string_view table, std::string_view key)
{
    const auto values = values_of(table, key);
    const auto kilobytes = text::to_number<std::uint64_t>(values.empty() ? "" : text::trim_end(values.front(), " kB"));
    // Multiplied before dividing, as KiB / MiB alone would be 0: 16384000 kB gives 16000.
    return kilobytes.value_or(0) * KiB / MiB;
}

struct Mount {
    std::string point;
    /// "8:1"
    std::string device_number;
    /// "/dev/sda1"
    std::string source;
};

/// "36 35 8:1 / /home rw - ext4 /dev/sda1 rw"
std::optional<Mount> parse_mount(std::string_view line)
{
    constexpr std::size_t device_number = 2;
    constexpr std::size_t point = 4;
    constexpr std::size_t source = 1;

    // The number of fields before " - " varies, so the source is counted from the separator. In
    // the example, head[4] is "/home" and tail[1] is "/dev/sda1". A line without the separator
    // fails the size check.
    const auto halves = text::split_once(line, " - ").value_or(text::Halves());
    const auto head = text::split(halves.first, " ");
    const auto tail = text::split(halves.second, " ");
    if (head.size() <= point || tail.size() <= source) {
        return std::nullopt;
    }
    return Mount{text::replace_all(head[point], "\\040", " "), std::string(head[device_number]),
                 std::string(tail[source])};
}

std::optional<Mount> mount_of(const fs::path& path, const fs::path& root)
{
    // The slash at the end of both sides keeps "/home" from matching "/homework", and lets a path
    // match its own mount point.
    const auto real = real_path(path).native() + '/';
    const auto table = read_kernel_file(root / "proc/self/mountinfo");
    std::optional<Mount> deepest;
    for (const auto line : text::lines(table)) {
        auto mount = parse_mount(line);
        // By text alone: looking at a mount point would wait for a network share that is down.
        const bool holds = mount && real.starts_with(std::string(text::trim_end(mount->point, "/")) + '/');
        // Of equally long points the later line wins, as it was mounted over the earlier one.
        if (holds && (!deepest || mount->point.size() >= deepest->point.size())) {
            deepest = std::move(mount);
        }
    }
    return deepest;
}

} // namespace

PhysicalMemory physical_memory(const fs::path& root)
{
    const auto table = read_kernel_file(root / "proc/meminfo");
    return {megabytes_of(table, "MemTotal"), megabytes_of(table, "MemAvailable")};
}

Processor processor(const fs::path& root)
{
    const auto table = read_kernel_file(root / "proc/cpuinfo");
    const auto names = values_of(table, "model name");
    // The table has one such entry for each logical processor, so threads of one core count
    // separately.
    return {std::string(names.empty() ? "" : names.front()),
            static_cast<std::uint32_t>(values_of(table, "processor").size())};
}

std::optional<bool> disk_rotates(const fs::path& path, const fs::path& root)
{
    const auto mount = mount_of(path, root);
    if (!mount) {
        return std::nullopt;
    }
    auto device = root / "sys/dev/block" / mount->device_number;
    if (!path_exists(device) && mount->source.starts_with("/dev/")) {
        // Btrfs has device numbers of its own.
        device = root / "sys/class/block" / real_path(mount->source).filename();
    }
    // A partition has no queue folder; its disk does. The entry is a link into the disk's folder,
    // so ".." must be left to the kernel: shortening the path as text would miss the disk.
    const auto disk = path_exists(device / "partition") ? device / ".." : device;
    const auto rotational = read_kernel_file(disk / "queue/rotational");
    return rotational.empty() ? std::nullopt : std::optional(rotational != "0");
}

} // namespace q7::os
