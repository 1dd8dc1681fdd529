#pragma once

#include <cstdint>
#include <string>

namespace Quarl::fgpio {

// One single-byte register of the board's FPGA, reached through its device
// node. The node is opened for each access and closed again, so that a
// register shared by two owners always sees the latest byte.
class FgpIo
{
public:
    // A fixed device path such as "/dev/fgpio9", resolved below the run root.
    explicit FgpIo(std::string devicePath);

    // True only when the node opened and the byte was written.
    bool writeToDevice(uint8_t value) const;
    // True only when the node opened and one byte was read.
    bool readFromDevice(uint8_t& value) const;

    std::string const& devicePath() const { return m_devicePath; }

private:
    std::string resolvedPath() const;

    std::string m_devicePath;
};

} // namespace Quarl::fgpio
