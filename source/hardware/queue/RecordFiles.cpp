#include "queue/RecordFiles.h"

#include "MeasurementStatus.h"
#include "StoredFile.h"

#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <json/json.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

namespace Kestrune {
namespace recordfiles {

const char SIGNATURE[] = "F1G4T8G4J3X1";
const char VERSION[] = "1811";
const char RECORD_EXTENSION[] = ".rec";
const char TEMPORARY_EXTENSION[] = ".tmp";

namespace {

constexpr int VERSION_SIZE = 4;
constexpr unsigned READING_FIELD_SIZE = 9;
constexpr unsigned BULK_TIMESTAMP_SIZE = 4;
const char* const INFINITE_TEXT = "+9.91E+37";

// The reading fields in the order a record holds them.
constexpr std::array<READING_FIELD, 5> FIELD_ORDER = {
    PRIMARY_FIELD, SECONDARY_FIELD, FRONT_FIELD, REAR_FIELD, TIMESTAMP_FIELD};

unsigned fieldSize(RECORD_TYPE type, READING_FIELD field)
{
    if (records::isReadingRecord(type))
        return READING_FIELD_SIZE;
    if (field == TIMESTAMP_FIELD)
        return BULK_TIMESTAMP_SIZE;
    return type == BULK_16 || type == TIMESTAMPED_BULK_16 ? 2 : 4;
}

QString timeText(uint32_t word)
{
    return QString::number(records::timestampToSeconds(word), 'g', 6);
}

} // namespace

QByteArray headerBytes(RECORD_HEADER const& header)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.writeRawData(SIGNATURE, SIGNATURE_SIZE);
    stream.writeRawData(VERSION, VERSION_SIZE);
    stream << quint16(header.recordType) << quint8(header.primaryDecimals) << quint8(header.secondaryDecimals)
           << qint8(header.primaryExponent) << qint8(header.secondaryExponent) << header.scale;
    bytes.append(QByteArray(RESERVED_SIZE, '\0'));
    return bytes;
}

bool readHeader(QDataStream& stream, RECORD_HEADER& header)
{
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    char signature[SIGNATURE_SIZE];
    if (stream.readRawData(signature, SIGNATURE_SIZE) != SIGNATURE_SIZE
        || std::memcmp(signature, SIGNATURE, SIGNATURE_SIZE) != 0)
        return false;
    char version[VERSION_SIZE];
    if (stream.readRawData(version, VERSION_SIZE) != VERSION_SIZE)
        return false;
    quint16 type = 0;
    quint8 primaryDecimals = 0;
    quint8 secondaryDecimals = 0;
    qint8 primaryExponent = 0;
    qint8 secondaryExponent = 0;
    double scale = 0.0;
    stream >> type >> primaryDecimals >> secondaryDecimals >> primaryExponent >> secondaryExponent >> scale;
    char reserved[RESERVED_SIZE];
    if (stream.status() != QDataStream::Ok || stream.readRawData(reserved, RESERVED_SIZE) != RESERVED_SIZE)
        return false;
    header = {type, primaryDecimals, secondaryDecimals, primaryExponent, secondaryExponent, scale};
    return true;
}

// Field by field, so that a record cut short by the end of the file still
// gives the fields it holds in full.
QStringList recordAsList(QDataStream& stream, RECORD_HEADER const& header)
{
    QStringList fields;
    if (!records::isValidType(header.recordType))
        return fields;
    const auto type = RECORD_TYPE(header.recordType);
    std::array<uint8_t, 64> record{};
    unsigned offset = 0;
    for (READING_FIELD field : FIELD_ORDER) {
        if (!records::hasField(type, field))
            continue;
        const unsigned size = fieldSize(type, field);
        if (stream.readRawData(reinterpret_cast<char*>(record.data() + offset), int(size)) != int(size))
            break;
        offset += size;
        if (field == TIMESTAMP_FIELD) {
            fields << timeText(records::readTimestampWord(record.data(), type));
            continue;
        }
        const bool isSecondary = field == SECONDARY_FIELD;
        fields << valueText(records::readValue(record.data(), type, field, header.scale),
                            isSecondary ? header.secondaryDecimals : header.primaryDecimals,
                            isSecondary ? header.secondaryExponent : header.primaryExponent);
    }
    return fields;
}

QString valueText(double value, uint8_t decimals, int8_t exponent)
{
    if (MeasurementStatus(value).isInfinite())
        return QString::fromLatin1(INFINITE_TEXT);
    return QStringLiteral("%1e%2").arg(value / std::pow(10.0, exponent), 0, 'f', decimals).arg(int(exponent));
}

bool isRecordFileName(QString const& fileName)
{
    static const QRegularExpression s_name(
        QRegularExpression::anchoredPattern(QStringLiteral("RECORD_[0-9]{14}(_[0-9]+)?\\.rec")));
    return s_name.match(fileName).hasMatch();
}

QString newRecordName(QDir const& directory, QDateTime const& now, char const* extension)
{
    const QString stem = QStringLiteral("RECORD_") + now.toString(QStringLiteral("yyyyMMddhhmmss"));
    QString name = stem;
    for (int n = 2; directory.exists(name + RECORD_EXTENSION) || directory.exists(name + TEMPORARY_EXTENSION); ++n)
        name = stem + QStringLiteral("_%1").arg(n);
    return name + extension;
}

} // namespace recordfiles

namespace {

const char* const INDEX_FILE = "records.json";
const char* const MARKER_FILE = "records.~sync";
const char* const READINGS_KEY = "Readings";
const char* const COMMENTS_KEY = "Comments";

// Held across each read, change and write of an index.
std::mutex s_writing;

// Thousands of records with their comments; anything larger is no index.
constexpr qint64 MAX_INDEX_SIZE = 4 * 1024 * 1024;

Json::Value member(uint32_t readings)
{
    Json::Value entry(Json::objectValue);
    entry[READINGS_KEY] = Json::UInt(readings);
    entry[COMMENTS_KEY] = "";
    return entry;
}

// The number of whole readings a record file holds, from its size and header
// type; none for a file that is no record (a foreign or cut header, a type
// without a record size). A file that cannot be opened counts as empty.
std::optional<uint32_t> readingsIn(QString const& path)
{
    // Only a file is read: a FIFO standing there would hold the open.
    const int fd = storedfiles::openToRead(StoredFile::nativePath(path));
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    QDataStream stream(&file);
    recordfiles::RECORD_HEADER header;
    if (!recordfiles::readHeader(stream, header) || records::itemSize(header.recordType) == 0)
        return std::nullopt;
    return uint32_t((file.size() - recordfiles::HEADER_SIZE) / records::itemSize(header.recordType));
}

// A folder takes no file under its name; whatever else stands there is
// replaced by the rename of a whole write.
bool isFolder(QString const& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

} // namespace

RecordIndex::RecordIndex(QString const& directory)
    : m_directory(directory)
{
}

QString RecordIndex::indexPath() const
{
    return m_directory.filePath(INDEX_FILE);
}

void RecordIndex::rebuildIfDamaged() const
{
    std::lock_guard<std::mutex> lock(s_writing);
    Json::Value index(Json::objectValue);
    if (!read(index))
        write(rebuiltForDamaged());
}

// A save or a run cut off (a power failure) between its file and its index
// leaves the one without the other; a card written elsewhere may hold
// anything. Every member is checked against its file, and the index is
// written at once when anything was amiss, a damaged index included.
void RecordIndex::reconcile() const
{
    std::lock_guard<std::mutex> lock(s_writing);
    RECORD_FILES files = recordFiles();
    setAsideForeign(files);
    Json::Value index(Json::objectValue);
    bool hasDoubledMember = false;
    bool isChanged = false;
    if (!read(index, &hasDoubledMember)) {
        setAsideDamaged();
        index = membersOf(files);
        isChanged = true;
    }
    if (hasDoubledMember) {
        qWarning() << "The record index named a record file more than once: one member kept for each";
        isChanged = true;
    }
    for (auto const& [name, readings] : files)
        isChanged = enterChecked(index, name, *readings) || isChanged;
    for (std::string const& name : index.getMemberNames()) {
        if (files.count(name) != 0)
            continue;
        index.removeMember(name);
        isChanged = true;
        qWarning().noquote() << "Record file" << QString::fromStdString(name) << "is gone: dropped from the index";
    }
    // Written again, the marker takes its name back.
    isChanged = isChanged || isFolder(markerPath());
    // A card still full leaves it for the next start.
    if (isChanged && !write(index))
        qWarning() << "The record index could not be written";
}

bool RecordIndex::enterChecked(Json::Value& index, std::string const& name, uint32_t readings)
{
    const QString fileName = QString::fromStdString(name);
    if (!index.isMember(name)) {
        qWarning().noquote() << "Record file" << fileName << "was not in the index: entered with" << readings
                             << "readings";
    } else if (!index[name].isObject()) {
        qWarning().noquote() << "Record file" << fileName << "had no member of its own in the index: entered with"
                             << readings << "readings";
    } else if (!index[name][READINGS_KEY].isUInt() || index[name][READINGS_KEY].asUInt() != readings) {
        qWarning().noquote() << "Record file" << fileName << "holds" << readings
                             << "readings, not what the index said: corrected";
        // The comment stays.
        index[name][READINGS_KEY] = Json::UInt(readings);
        return true;
    } else {
        return false;
    }
    index[name] = member(readings);
    return true;
}

// Every file named "*.rec", however it is named: the memory setup lists them
// all.
RecordIndex::RECORD_FILES RecordIndex::recordFiles() const
{
    RECORD_FILES files;
    for (QString const& name : m_directory.entryList({QStringLiteral("*.rec")}, QDir::Files, QDir::Name))
        files.emplace(name.toStdString(), readingsIn(m_directory.filePath(name)));
    return files;
}

// A file named as a record that is none is kept aside, out of the list and
// the index.
void RecordIndex::setAsideForeign(RECORD_FILES& files) const
{
    for (auto file = files.begin(); file != files.end();) {
        if (file->second) {
            ++file;
            continue;
        }
        StoredFile::setAsideDamaged(m_directory.filePath(QString::fromStdString(file->first)),
                                    QStringLiteral("is no record file"));
        file = files.erase(file);
    }
}

Json::Value RecordIndex::readOrRebuild() const
{
    Json::Value index(Json::objectValue);
    if (!read(index))
        index = rebuiltForDamaged();
    return index;
}

Json::Value RecordIndex::rebuiltForDamaged() const
{
    setAsideDamaged();
    return membersOf(recordFiles());
}

// Kept aside for inspection; the record files say what it held.
void RecordIndex::setAsideDamaged() const
{
    StoredFile::setAsideDamaged(indexPath(), QStringLiteral("is no record index"));
}

bool RecordIndex::enter(QString const& fileName, uint32_t readings)
{
    std::lock_guard<std::mutex> lock(s_writing);
    Json::Value index = readOrRebuild();
    index[fileName.toStdString()] = member(readings);
    return write(index);
}

bool RecordIndex::remove(QString const& fileName)
{
    std::lock_guard<std::mutex> lock(s_writing);
    Json::Value index(Json::objectValue);
    if (!read(index))
        return false;
    index.removeMember(fileName.toStdString());
    return write(index);
}

bool RecordIndex::setComment(QString const& fileName, QString const& comment)
{
    std::lock_guard<std::mutex> lock(s_writing);
    Json::Value index = readOrRebuild();
    Json::Value& entry = index[fileName.toStdString()];
    // A member that is not an object cannot hold a comment: it starts anew.
    if (!entry.isObject())
        entry = Json::Value(Json::objectValue);
    entry[COMMENTS_KEY] = comment.toStdString();
    return write(index);
}

bool RecordIndex::removeIndex()
{
    std::lock_guard<std::mutex> lock(s_writing);
    return !QFile::exists(indexPath()) || QFile::remove(indexPath());
}

bool RecordIndex::read(Json::Value& index) const
{
    return read(index, nullptr);
}

bool RecordIndex::read(Json::Value& index, bool* pHasDoubledMember) const
{
    QByteArray text;
    const storedfiles::ReadResult result = StoredFile::read(indexPath(), MAX_INDEX_SIZE, text);
    if (result != storedfiles::ReadResult::READ)
        return result == storedfiles::ReadResult::MISSING;
    Json::Value parsed;
    std::string errors;
    if (!parse(text, false, parsed, errors) || !parsed.isObject()) {
        qDebug() << "records.json:" << QString::fromStdString(errors);
        return false;
    }
    // The reader keeps the last of members named alike; only a reader that
    // refuses them tells that there were some.
    if (pHasDoubledMember) {
        Json::Value strict;
        *pHasDoubledMember = !parse(text, true, strict, errors);
    }
    index.swap(parsed);
    return true;
}

bool RecordIndex::parse(QByteArray const& text, bool isRefusingDoubledMembers, Json::Value& parsed,
                        std::string& errors)
{
    Json::CharReaderBuilder builder;
    builder["rejectDupKeys"] = isRefusingDoubledMembers;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        return reader->parse(text.constData(), text.constData() + text.size(), &parsed, &errors);
    } catch (std::exception const& exception) {
        // The reader throws on some damage (nesting too deep) instead of failing.
        errors = exception.what();
        return false;
    }
}

Json::Value RecordIndex::membersOf(RECORD_FILES const& files)
{
    Json::Value index(Json::objectValue);
    for (auto const& [name, readings] : files)
        index[name] = member(readings.value_or(0));
    return index;
}

QString RecordIndex::markerPath() const
{
    return m_directory.filePath(MARKER_FILE);
}

bool RecordIndex::write(Json::Value const& index) const
{
    Json::StyledWriter writer;
    const std::string text = writer.write(index);
    const bool isWritten = StoredFile::replace(indexPath(), QByteArray::fromStdString(text)) && writeMarker();
    ::sync();
    return isWritten;
}

bool RecordIndex::writeMarker() const
{
    const QByteArray marker = QByteArrayLiteral("SYNC");
    if (StoredFile::replace(markerPath(), marker))
        return true;
    // A folder at its name would fail every change of the index after it.
    return isFolder(markerPath()) && !StoredFile::setAsideDamaged(markerPath(), QStringLiteral("is no marker file")).isEmpty()
        && StoredFile::replace(markerPath(), marker);
}

} // namespace Kestrune
