// Record files and card failures as the record tests plant them.
#pragma once

#include "StoredFiles.h"
#include "queue/MeasurementRecords.h"
#include "queue/RecordFiles.h"

#include <QByteArray>

#include <cerrno>
#include <climits>
#include <string>
#include <unistd.h>

namespace Testing {

// A record file of single readings 1, 2, 3, ... in 5 decimals.
inline QByteArray singleRecords(int count, uint16_t type = Kestrune::SINGLE)
{
    Kestrune::recordfiles::RECORD_HEADER header;
    header.recordType = type;
    QByteArray bytes = Kestrune::recordfiles::headerBytes(header);
    for (int i = 1; i <= count; ++i) {
        uint8_t record[sizeof(Kestrune::SINGLE_MEASUREMENT)];
        Kestrune::RECORD_FIELDS fields;
        fields.primary = {double(i), 0};
        Kestrune::records::write(record, Kestrune::SINGLE, fields);
        bytes.append(reinterpret_cast<char const*>(record), sizeof record);
    }
    return bytes;
}

// Whether fd is open on a file whose name holds `part`.
inline bool writesTo(int fd, char const* part)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target,
        sizeof target);
    return length > 0 && std::string(target, std::size_t(length)).find(part) != std::string::npos;
}

// For storedfiles::setWriteFunction: the card runs full just at the writes of
// the record index and its marker.
inline ssize_t indexRefusedForSpace(int fd, void const* data, size_t size)
{
    if (writesTo(fd, "records."))
        return errno = ENOSPC, -1;
    return ::write(fd, data, size);
}

} // namespace Testing
