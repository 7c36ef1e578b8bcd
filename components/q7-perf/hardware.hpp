#pragma once

#include "q7-base/record.hpp"
#include "q7-model/platform.hpp"

namespace q7::perf {

enum class DiskKind { ssd, hdd, unknown };
Q7_ENUM(DiskKind, ssd, hdd, unknown);

struct GpuInfo {
    std::string name;
    std::uint64_t vram_mb = 0;
};
Q7_RECORD(GpuInfo, name, vram_mb);

/// A 0, an empty text or `unknown` stands for what could not be measured.
struct HardwareInfo {
    std::uint64_t ram_total_mb = 0;
    std::uint64_t ram_free_mb = 0;
    std::uint32_t cores = 0;
    std::vector<GpuInfo> gpus;
    /// Of the disk that holds the data folder.
    DiskKind disk = DiskKind::unknown;
    std::string cpu;
    Os os = Os::linux;
    Arch arch = Arch::x64;
};
Q7_RECORD(HardwareInfo, ram_total_mb, ram_free_mb, cores, gpus, disk, cpu, os, arch);

HardwareInfo probe_hardware(const fs::path& data_folder);

} // namespace q7::perf
