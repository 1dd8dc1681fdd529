#pragma once

#include "AuxInfo.h"
#include "System.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarl::update {

// Flag bits of one run.
constexpr unsigned FORCE = 0x01;          // -f
constexpr unsigned MESSAGES = 0x02;       // -mm
constexpr unsigned MESSAGE_FILTER = 0x04; // -m
constexpr unsigned SIGNATURE_OPTION = 0x08; // -s
constexpr unsigned DEVICE_GIVEN = 0x10;   // -d
constexpr unsigned TIME_STAMP_GIVEN = 0x20; // -t
constexpr unsigned HELP = 0x40;           // -h
constexpr unsigned PACKAGE_OLDER_FOUND = 0x100;
constexpr unsigned PACKAGE_SAME_AGE_FOUND = 0x200;

// Flash flag bits: the FlashUpdate keys a section gave.
constexpr std::uint16_t FLASH_DATA_PATH = 0x01;
constexpr std::uint16_t FLASH_DEVICE = 0x04;
constexpr std::uint16_t FLASH_ERASE_COMMAND = 0x08;
constexpr std::uint16_t FLASH_OFFSET = 0x10;
constexpr std::uint16_t FLASH_WRITE_COMMAND = 0x40;

// The state of one run, handed to every operation.
struct UpdateInfo
{
    UpdateInfo(System& system, Limits const& limits) : system(system), limits(limits) {}

    std::string device = "/dev/disk/by-label/KESTRUNE";
    std::string timeStamp;
    int errorCode = 0;
    std::vector<std::string> runList;
    unsigned flags = 0;
    std::uint16_t flashFlags = 0;

    AuxInfo description;
    bool stickMounted = false;
    bool rebootRequested = false;

    System& system;
    Limits limits;
};

} // namespace Quarl::update
