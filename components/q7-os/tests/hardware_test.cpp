/*
 * Feeds the hardware queries a made-up file system and checks what they report. The queries take a
 * root folder in place of "/", so each test writes just the proc, sys and pci.ids files it needs
 * below a temporary one. Missing sources have to give zero, empty or no value rather than a
 * failure.
 */
#include "q7-os/hardware.hpp"
#include "tests/support/files.hpp"

#include <gmock/gmock.h>

namespace q7::os {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

TEST(Hardware, WhatCannotBeReadIsNotMeasured)
{
    const test::TempDir root;

    EXPECT_THAT(physical_memory(root.path()), FieldsAre(0, 0));
    EXPECT_THAT(processor(root.path()), FieldsAre("", 0));
    EXPECT_TRUE(display_adapters(root.path()).empty());
    EXPECT_EQ(disk_rotates("/", root.path()), std::nullopt);
    // The one query here without a made-up root: it reads the real machine.
    EXPECT_GT(physical_memory().total_mb, 0);
}

TEST(Hardware, MemoryAndProcessorComeFromTheKernelsTables)
{
    const test::TempDir root;
    test::write(root / "proc/meminfo", "MemTotal:   16777215 kB\nMemFree: 1 kB\nMemAvailable:  2048 kB\n");
    test::write(root / "proc/cpuinfo", "processor\t: 0\nmodel\t: 1\nmodel name\t: Chip: X \n\nprocessor\t: 1\n");

    // Kilobytes become whole megabytes, rounded down: 16777215 / 1024 is just under 16384, so
    // 16383, and 2048 / 1024 is 2.
    EXPECT_THAT(physical_memory(root.path()), FieldsAre(16383, 2));
    // The name runs from the first colon to the end of the line, trimmed, so its own colon stays.
    // The "model" line must not be taken for "model name", and two "processor" lines make the
    // count 2.
    EXPECT_THAT(processor(root.path()), FieldsAre("Chip: X", 2));
}

TEST(Hardware, ADiskIsFoundThroughTheDeepestMount)
{
    const test::TempDir root;
    // In mountinfo a space in a path is written as the octal escape \040, which has to be decoded
    // before paths are compared.
    test::write(root / "proc/self/mountinfo", "1 0 8:1 / / rw shared:1 - ext4 /dev/sda1 rw\n"
                                              "2 1 0:30 / /my\\040games rw - btrfs /dev/fast0 rw\n"
                                              "3 1 0:31 / /share rw - nfs host:/export rw\n");
    test::write(root / "sys/devices/sda/queue/rotational", "1\n");
    test::write(root / "sys/devices/sda/sda1/partition", "1\n");
    fs::create_directories(root / "sys/dev/block");
    // Device 8:1 leads to a partition, which has no queue folder of its own. The answer has to
    // come from the disk above it.
    fs::create_directory_symlink("../../devices/sda/sda1", root / "sys/dev/block/8:1");
    test::write(root / "sys/class/block/fast0/queue/rotational", "0\n");

    // "/shared" starts with the text "/share" but is not below it, so the root mount on sda
    // answers.
    EXPECT_EQ(disk_rotates("/shared/data", root.path()), true);
    // There is no entry for 0:30 under sys/dev/block, so the disk is found by its source,
    // /dev/fast0.
    EXPECT_EQ(disk_rotates("/my games/data", root.path()), false);
    // A network mount has no local disk to ask.
    EXPECT_EQ(disk_rotates("/share", root.path()), std::nullopt);
}

TEST(Hardware, AdaptersAreNamedAsTheirMakersSellThem)
{
    const test::TempDir root;
    // The line with two tabs names a subsystem of device 1636. Its 73df must not be mistaken for
    // the device 73df further down.
    test::write(root / "usr/share/misc/pci.ids", "# List\n"
                                                 "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
                                                 "\t1636  Renoir\n\t\t1028 73df  A board\n# Remark\n"
                                                 "\t73df  Navi 22 [Radeon RX 6700]\n"
                                                 "10de  NVIDIA Corporation\n\t2503  GA106 [GeForce RTX 3060]\n"
                                                 "8086  Intel Corporation\n\t0412  Integrated Graphics Controller\n"
                                                 "\t3ea0  WhiskeyLake-U GT2 [UHD Graphics 620]\n");
    // Adds one PCI device and returns its folder, so that a test can put more files there.
    const auto plug = [&](const char* slot, const char* kind, const char* vendor, const char* device) {
        const auto dir = root / "sys/bus/pci/devices" / slot;
        test::write(dir / "class", kind);
        test::write(dir / "vendor", vendor);
        return test::write(dir / "device", device).parent_path();
    };
    plug("0000:00:02.0", "0x030000\n", "0x8086\n", "0x3ea0\n");
    // An audio class, so this one must not be listed.
    plug("0000:00:1f.3", "0x040300\n", "0x8086\n", "0x0412\n");
    plug("0000:01:00.0", "0x030200\n", "0x10de\n", "0x2503\n");
    // The id 0412 is listed under Intel only. A lookup that ignored the vendor would give the
    // wrong name; the raw ids are expected instead.
    plug("0000:02:00.0", "0x030000\n", "0x10de\n", "0x0412\n");
    // 4294967296 bytes are 4096 MB.
    test::write(plug("0000:03:00.0", "0x030000\n", "0x1002\n", "0x73df\n") / "mem_info_vram_total", "4294967296\n");
    plug("0000:04:00.0", "0x030000\n", "0x1002\n", "0x1636\n");
    plug("0001:00:02.0", "0x030000\n", "0x8086\n", "0x0412\n");

    EXPECT_THAT(display_adapters(root.path()),
                ElementsAre(FieldsAre("Intel UHD Graphics 620", 0), FieldsAre("NVIDIA GeForce RTX 3060", 0),
                            FieldsAre("NVIDIA device 10de:0412", 0), FieldsAre("AMD Radeon RX 6700", 4096),
                            FieldsAre("AMD Radeon(TM) Graphics (Renoir)", 0),
                            FieldsAre("Intel(R) Graphics (Integrated Graphics Controller)", 0)));
}

} // namespace
} // namespace q7::os
