#pragma once

// What the machine is made of, as the kernel tells it. Nothing here fails: what cannot be read is 0, empty or none.
// `root` is the folder that holds "proc", "sys" and "usr", so that a fixture can stand for a machine.

#include "q7-base/error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace q7::os {

struct PhysicalMemory {
    std::uint64_t total_mb = 0;
    std::uint64_t available_mb = 0;
};
PhysicalMemory physical_memory(const fs::path& root = "/");

struct Processor {
    std::string name;
    std::uint32_t logical_cores = 0;
};
Processor processor(const fs::path& root = "/");

struct DisplayAdapter {
    /// As its maker sells it: "NVIDIA GeForce RTX 3060", "Intel UHD Graphics 620", "AMD Radeon(TM) Graphics (Renoir)".
    std::string name;
    /// Its own memory; 0 when it has none or its driver does not tell.
    std::uint64_t vram_mb = 0;
};
/// In the order of the PCI bus.
std::vector<DisplayAdapter> display_adapters(const fs::path& root = "/");

/// Whether the disk that holds `path` rotates; none when no single disk holds it.
std::optional<bool> disk_rotates(const fs::path& path, const fs::path& root = "/");

} // namespace q7::os
