/*
 * Collects one snapshot of memory, processor, platform, display adapters and the data folder's
 * disk from separate `os` queries.
 */
#include "q7-perf/hardware.hpp"

#include "q7-os/hardware.hpp"

namespace q7::perf {

HardwareInfo probe_hardware(const fs::path& data_folder)
{
    const auto memory = os::physical_memory();
    const auto processor = os::processor();
    const auto host = host_platform();
    HardwareInfo hardware{
        .ram_total_mb = memory.total_mb,
        .ram_free_mb = memory.available_mb,
        .cores = processor.logical_cores,
        .cpu = processor.name,
        .os = host.os,
        .arch = host.machine_arch,
    };
    for (const auto& adapter : os::display_adapters()) {
        hardware.gpus.push_back({adapter.name, adapter.vram_mb});
    }
    // An engaged `false` means a disk that does not rotate, so presence is tested before the
    // value; without an answer `disk` stays `unknown`.
    if (const auto rotates = os::disk_rotates(data_folder)) {
        hardware.disk = *rotates ? DiskKind::hdd : DiskKind::ssd;
    }
    return hardware;
}

} // namespace q7::perf
