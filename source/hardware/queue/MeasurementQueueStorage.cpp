// Record files on the SD card: storage mode, saving the memory, the index.
#include "queue/MeasurementQueue.h"

#include "Clock.h"
#include "Errors.h"
#include "FreeSpace.h"
#include "IoManager.h"
#include "Paths.h"
#include "StoredFile.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace Kestrune {

namespace {

const char* const STORAGE_DIRECTORY = "/media";
const char* const STORAGE_DEVICE = "/dev/mmcblk0p1";

constexpr short ERROR_NO_INTERNAL_DRIVE = -31732;
constexpr short ERROR_STORAGE_FULL = -31733;
constexpr short ERROR_IO_FAILED = -26592;
constexpr unsigned SAVE_PIECE_BYTES = 4096;

uint64_t availableBytes()
{
    const qint64 available = Quarl::FreeSpace::available(MeasurementQueue::storageDirectory());
    return available > 0 ? uint64_t(available) : 0;
}

} // namespace

bool MeasurementQueue::storageExists()
{
    return QFileInfo(storageDirectory()).isDir() && QFileInfo::exists(Quarl::Paths::resolve(STORAGE_DEVICE));
}

QString MeasurementQueue::storageDirectory()
{
    return Quarl::Paths::resolve(STORAGE_DIRECTORY);
}

bool MeasurementQueue::isStorageFull() const
{
    return availableBytes() < FULL_STORAGE_BYTES;
}

uint64_t MeasurementQueue::freeSpace() const
{
    Lock lock(m_mutex);
    return availableBytes();
}

unsigned MeasurementQueue::storedRecords() const
{
    Lock lock(m_mutex);
    return unsigned(QDir(storageDirectory()).entryList({QStringLiteral("*.rec")}, QDir::Files).size());
}

bool MeasurementQueue::isStorageMode() const
{
    Lock lock(m_mutex);
    return m_isStorageMode;
}

// Files of a run that was cut off (a power failure) are of no use; a record
// whole on the card but missing from the index (a save cut off before it, or
// an index the full card refused) is entered.
void MeasurementQueue::prepareStorage()
{
    if (!storageExists())
        return;
    QDir directory(storageDirectory());
    for (QString const& name : directory.entryList({QStringLiteral("*.tmp")}, QDir::Files))
        directory.remove(name);
    RecordIndex(directory.path()).reconcile();
}

void MeasurementQueue::setStorageMode(bool memoryOnly)
{
    Lock lock(m_mutex);
    if (!memoryOnly)
        openStorage();
    if (m_isStorageMode == !memoryOnly)
        return;
    closeStorage();
    m_isStorageMode = !memoryOnly;
    m_countThreshold = m_defaultThreshold;
    restartRun(m_timestampMode);
}

void MeasurementQueue::acquireStorage()
{
    Lock lock(m_mutex);
    openStorage();
}

void MeasurementQueue::releaseStorage()
{
    Lock lock(m_mutex);
    if (!m_pRecordFile)
        return;
    closeStorage();
    m_isNextFileDue = m_isStorageMode;
}

// Reports a card that is missing or full.
bool MeasurementQueue::isStorageReady() const
{
    if (!storageExists()) {
        postError(ERROR_NO_INTERNAL_DRIVE);
        return false;
    }
    if (isStorageFull()) {
        postError(ERROR_STORAGE_FULL);
        return false;
    }
    return true;
}

void MeasurementQueue::openStorage()
{
    m_isNextFileDue = false;
    if (!m_isStorageMode || m_pRecordFile)
        return;
    if (!isStorageReady())
        return;
    const QDir directory(storageDirectory());
    const QString path = directory.filePath(
        recordfiles::newRecordName(directory, Quarl::Clock::system().now(), recordfiles::TEMPORARY_EXTENSION));
    // A file of its own at the name, never what a link there points to.
    const int fd = StoredFile::openInPlace(path, O_WRONLY | O_CREAT | O_TRUNC);
    auto pFile = std::make_unique<QFile>();
    // Unbuffered: a write the card cuts short is seen at once, not lost in a flush.
    if (fd < 0 || !pFile->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        postError(ERROR_IO_FAILED);
        return;
    }
    m_pRecordFile = std::move(pFile);
    m_recordFilePath = path;
    m_hasFileHeader = false;
    m_fileRecords = 0;
}

void MeasurementQueue::closeStorage()
{
    if (!m_isStorageMode || !m_pRecordFile)
        return;
    std::unique_ptr<QFile> pFile = std::move(m_pRecordFile);
    const bool isFlushed = pFile->flush();
    pFile->close();
    const QString temporaryPath = m_recordFilePath;
    if (m_fileRecords == 0) {
        QFile::remove(temporaryPath);
        ::sync();
        return;
    }
    QString recordPath = temporaryPath;
    recordPath.replace(recordPath.size() - int(std::strlen(recordfiles::TEMPORARY_EXTENSION)),
                       int(std::strlen(recordfiles::TEMPORARY_EXTENSION)), recordfiles::RECORD_EXTENSION);
    if (!isFlushed || !QFile::rename(temporaryPath, recordPath) || !updateMetaDataFile(recordPath, m_fileRecords)) {
        m_isStorageMode = false;
        postStorageError();
        // The setting follows: what is asked for is what is in force.
        if (IoManager* pIoManager = IoManager::instance())
            emit pIoManager->storageModeEnded();
    }
}

recordfiles::RECORD_HEADER MeasurementQueue::fileHeader(RECORD_TYPE type) const
{
    const Resolution primary = m_remoteFormatter.primaryResolution();
    const Resolution secondary = m_remoteFormatter.secondaryResolution();
    recordfiles::RECORD_HEADER header;
    header.recordType = type;
    header.primaryDecimals = primary.decimalPlaces();
    header.secondaryDecimals = secondary.decimalPlaces();
    header.primaryExponent = int8_t(NumericUnit::asExponent(primary.unitPrefix()));
    header.secondaryExponent = int8_t(NumericUnit::asExponent(secondary.unitPrefix()));
    header.scale = m_remoteFormatter.savedBinaryScale();
    return header;
}

bool MeasurementQueue::hasRecordFile()
{
    if (m_isNextFileDue)
        openStorage();
    return m_pRecordFile != nullptr;
}

// A run's readings may widen its records in memory; the file keeps the type
// of its header and writes later readings in it, so that every record of the
// file reads back by the header's type.
void MeasurementQueue::writeReadingToStorage(RECORD_TYPE type, RECORD_FIELDS const& fields)
{
    if (!hasRecordFile())
        return;
    if (!m_hasFileHeader && records::isReadingRecord(m_store.recordType()))
        type = records::widerReadingType(type, m_store.recordType());
    const RECORD_TYPE fileType = m_hasFileHeader ? m_fileRecordType : type;
    std::array<uint8_t, sizeof(TIMESTAMPED_QUAD_MEASUREMENT)> record{};
    records::write(record.data(), fileType, fields);
    writeToStorage(record.data(), records::itemSize(fileType), fileType, 1);
}

void MeasurementQueue::writeToStorage(uint8_t const* bytes, unsigned length, RECORD_TYPE type, unsigned records)
{
    if (records == 0 || !hasRecordFile())
        return;
    if (!m_hasFileHeader) {
        const QByteArray header = recordfiles::headerBytes(fileHeader(type));
        if (writeWholeItems(header.constData(), header.size(), header.size()) != header.size()) {
            postStorageError();
            return;
        }
        m_hasFileHeader = true;
        m_fileRecordType = type;
    }
    if (type != m_fileRecordType)
        return;
    const unsigned itemSize = length / records;
    const qint64 written = writeWholeItems(reinterpret_cast<char const*>(bytes), length, itemSize);
    m_fileRecords += uint32_t(written / itemSize);
    if (written != qint64(length))
        postStorageError();
}

// A write the card takes only in part (it ran full) is cut back to the last
// whole item, so that what is written once there is space again follows it
// in line. The bytes kept.
qint64 MeasurementQueue::writeWholeItems(char const* bytes, qint64 length, qint64 itemSize)
{
    const qint64 start = m_pRecordFile->pos();
    const qint64 written = std::max<qint64>(m_pRecordFile->write(bytes, length), 0);
    const qint64 whole = written - written % itemSize;
    if (whole != written && !m_pRecordFile->resize(start + whole))
        qWarning() << "A record cut short by the card could not be cut back to its last whole reading";
    return whole;
}

// Logged as well: a record the card did not take is a loss to look up later.
void MeasurementQueue::postStorageError() const
{
    postLoggedError(isStorageFull() ? ERROR_STORAGE_FULL : ERROR_IO_FAILED);
}

// The file is indexed only once it is complete under its own name; the copy
// follows the run as it was when asked, whatever the reader appends meanwhile.
void MeasurementQueue::saveRecordToFile()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!isStorageReady())
        return;
    const QDir directory(storageDirectory());
    const QString path = directory.filePath(
        recordfiles::newRecordName(directory, Quarl::Clock::system().now(), recordfiles::RECORD_EXTENSION));
    // Whole or not at all, and never through a link standing at the name.
    storedfiles::Replacement file(StoredFile::nativePath(path), 0644);
    if (!file.open()) {
        postError(ERROR_IO_FAILED);
        return;
    }
    const RECORD_TYPE type = m_store.recordType();
    const unsigned itemSize = m_store.itemSize();
    const unsigned layout = m_store.layout();
    const unsigned start = m_store.readPosition();
    unsigned position = start;
    const unsigned end = m_store.usedBytes();
    const QByteArray header = recordfiles::headerBytes(fileHeader(type));
    bool isWritten = header.size() == recordfiles::HEADER_SIZE && file.write(header.constData(), std::size_t(header.size()));
    std::vector<uint8_t> piece(SAVE_PIECE_BYTES);
    while (isWritten && position < end) {
        if (m_store.layout() != layout)
            break;
        const unsigned wanted = std::min(end - position, SAVE_PIECE_BYTES);
        const unsigned copied = m_store.copy(position, piece.data(), wanted - wanted % itemSize);
        if (copied == 0)
            break;
        position += copied;
        lock.unlock();
        isWritten = file.write(piece.data(), copied);
        lock.lock();
    }
    const bool isWhole = m_store.layout() == layout;
    if (isWhole)
        m_store.rewind();
    lock.unlock();
    const uint32_t readings = (position - start) / itemSize;
    if (!isWritten || !file.commit()) {
        postStorageError();
        return;
    }
    ::sync();
    // The file stays: the next start enters it.
    if (!updateMetaDataFile(path, readings))
        postStorageError();
}

bool MeasurementQueue::updateMetaDataFile(QString const& path, uint32_t readings)
{
    return RecordIndex(QFileInfo(path).absolutePath()).enter(QFileInfo(path).fileName(), readings);
}

QStringList MeasurementQueue::measurementAsList(QDataStream& stream, short recordType, double scale,
    uint8_t primaryDecimals, uint8_t secondaryDecimals, int8_t primaryExponent, int8_t secondaryExponent)
{
    const recordfiles::RECORD_HEADER header{
        uint16_t(recordType), primaryDecimals, secondaryDecimals, primaryExponent, secondaryExponent, scale};
    return recordfiles::recordAsList(stream, header);
}

} // namespace Kestrune
