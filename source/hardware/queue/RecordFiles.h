#pragma once

#include "queue/MeasurementRecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

class QDataStream;

namespace Json {
class Value;
}

namespace Kestrune {

// The reading record files of the SD card: a 96-byte header, then the
// records of one run back to back, exactly as the reading store holds them.
namespace recordfiles {

constexpr int HEADER_SIZE = 96;
constexpr int SIGNATURE_SIZE = 12;
constexpr int RESERVED_SIZE = 66;
extern const char SIGNATURE[];
extern const char VERSION[];
extern const char RECORD_EXTENSION[];
extern const char TEMPORARY_EXTENSION[];

struct RECORD_HEADER
{
    uint16_t recordType = SINGLE;
    uint8_t primaryDecimals = 5;
    uint8_t secondaryDecimals = 5;
    int8_t primaryExponent = 0;
    int8_t secondaryExponent = 0;
    double scale = 1.0;
};

QByteArray headerBytes(RECORD_HEADER const& header);
// False for a foreign signature or a file too short for the header.
bool readHeader(QDataStream& stream, RECORD_HEADER& header);

// One record of a file as CSV field texts; an empty list at the end of the
// stream or for a type without a field list.
QStringList recordAsList(QDataStream& stream, RECORD_HEADER const& header);
QString valueText(double value, uint8_t decimals, int8_t exponent);

// "RECORD_" + 14 digits + an optional "_<n>" + ".rec": the only names the
// model and the remote side may hand in.
bool isRecordFileName(QString const& fileName);
// A name for a record started at `now` that no file of directory has yet
// (with either extension); later records of the same second get "_2", "_3"...
QString newRecordName(QDir const& directory, QDateTime const& now, char const* extension);

} // namespace recordfiles

// "records.json": one member per record file with its reading count and a
// comment, rewritten whole after every change and followed by the marker
// "records.~sync". A damaged index is kept aside and rebuilt from the record
// files themselves. The queue and the storage services write it from
// different threads: every change reads, changes and writes the whole index
// under one lock, so none is lost.
class RecordIndex
{
public:
    explicit RecordIndex(QString const& directory);

    // Enters the file (its name without directory) with an empty comment.
    bool enter(QString const& fileName, uint32_t readings);
    // Rewrites the index without the file; false when the index does not parse.
    bool remove(QString const& fileName);
    // Sets the comment of the file, entering a member for it when it has none.
    bool setComment(QString const& fileName, QString const& comment);
    // Removes the index itself (all records deleted).
    bool removeIndex();

    QString indexPath() const;
    // The index as it stands, an empty object when there is none; false when
    // it exists but cannot be read as an object.
    bool read(Json::Value& index) const;
    // A damaged index is kept aside, reported, and replaced by one rebuilt
    // from the record files.
    void rebuildIfDamaged() const;
    // At start: makes the index list exactly the record files of the folder,
    // each with the readings it holds and once; a file that is no record is
    // kept aside. Each change is logged, and the index written at once.
    void reconcile() const;

private:
    // The whole readings of each file named as a record, by name; none for
    // a file that is no record.
    using RECORD_FILES = std::map<std::string, std::optional<uint32_t>>;

    // The index as read, or rebuilt from the record files when it is damaged.
    Json::Value readOrRebuild() const;
    Json::Value rebuiltForDamaged() const;
    void setAsideDamaged() const;
    bool read(Json::Value& index, bool* pHasDoubledMember) const;
    static bool parse(QByteArray const& text, bool isRefusingDoubledMembers, Json::Value& parsed, std::string& errors);
    RECORD_FILES recordFiles() const;
    void setAsideForeign(RECORD_FILES& files) const;
    static Json::Value membersOf(RECORD_FILES const& files);
    // Sets the file's member to its readings unless it holds them already;
    // true when it changed.
    static bool enterChecked(Json::Value& index, std::string const& name, uint32_t readings);
    QString markerPath() const;
    bool write(Json::Value const& index) const;
    bool writeMarker() const;

    QDir m_directory;
};

} // namespace Kestrune
