// Group files of the non-volatile store as tests plant them: item lines with
// the checksum line that makes the store take them.
#pragma once

#include <QByteArray>

namespace Testing {

// lines: "KEY: value" lines, each ended by a line feed.
inline QByteArray storeFile(QByteArray const& lines)
{
    // CRC-16/KERMIT over the lines without their line feeds.
    unsigned short crc = 0;
    for (char const c : lines) {
        if (c == '\n')
            continue;
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? static_cast<unsigned short>((crc >> 1) ^ 0x8408) : static_cast<unsigned short>(crc >> 1);
    }
    return lines + "checksum: " + QByteArray::number(crc) + "\n";
}

} // namespace Testing
