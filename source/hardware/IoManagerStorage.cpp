// Record storage: the relays of the global and memory setups, USB sticks
// arriving and leaving, and the copy of a record to a stick as CSV text.
#include "IoManager.h"

#include "Errors.h"
#include "Paths.h"
#include "guardcrossing/InGuardCommands.h"
#include "PromptEvent.h"
#include "StoredFile.h"
#include "ThreadHandOver.h"
#include "language/Language.h"
#include "queue/MeasurementQueue.h"
#include "queue/RecordFiles.h"
#include "setup/Capabilities.h"
#include "usb/UsbDevice.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <unistd.h>

#include <cstring>
#include <exception>

namespace Kestrune {

namespace {

const char* const USB_MOUNT_POINT = "/mnt";
const char* const USB_FILE_SYSTEM = "vfat";
const char* const CSV_EXTENSION = ".csv";

constexpr short ERROR_LIBUSB = -26602;
constexpr short ERROR_IO_FAILED = -26592;
constexpr short ERROR_INVALID_PARAMETER = -31763;
constexpr int RECORD_PROMPT_TIMEOUT_MS = 5000;
// A progress prompt once the copy has gone this many percent further.
constexpr int PROGRESS_STEP = 4;

void postRecordPrompt(INTERNATIONAL_STRING id, QString const& fileName)
{
    PromptEvent::postPrompt(language::translateToString(id) + QLatin1Char(' ') + fileName, RECORD_PROMPT_TIMEOUT_MS);
}

} // namespace

void IoManager::initializeStorageRelays()
{
    if (FunctionManager::m_pInstance == nullptr)
        return;
    GlobalSetupOperation* pGlobal = GlobalSetupOperation::instance();
    connect(pGlobal, &GlobalSetupOperation::copyRecord, this, &IoManager::onCopyRecord);
    connect(pGlobal, &GlobalSetupOperation::deleteRecord, this, &IoManager::onDeleteRecord);
    connect(pGlobal, &GlobalSetupOperation::resynchronizeRecords, this, &IoManager::onResynchronizeRecords);
    connect(pGlobal, &GlobalSetupOperation::saveRecordComment, this, &IoManager::onSaveRecordComment);
    connect(pGlobal, &GlobalSetupOperation::removeRecordIndex, this, &IoManager::onRemoveRecordIndex);
    connect(pGlobal, &GlobalSetupOperation::storageModeChanged, this, &IoManager::onStorageModeChanged);
    connect(this, &IoManager::storageModeEnded, pGlobal, &GlobalSetupOperation::onStorageModeEnded);
    connect(this, &IoManager::deviceAdded, pGlobal, &GlobalSetupOperation::onDeviceAdded);
    connect(this, &IoManager::deviceRemoved, pGlobal, &GlobalSetupOperation::onDeviceRemoved);
    connect(MemorySetupOperation::instance(), &MemorySetupOperation::createRecordRequested, this,
            &IoManager::onCreateRecordRequested);
}

void IoManager::initializeStorage()
{
    Quarl::usb::UsbDevice::deviceAdded = [this](Quarl::usb::UsbDeviceInfo info) { onDeviceAdded(info); };
    Quarl::usb::UsbDevice::deviceRemoved = [this](Quarl::usb::UsbDeviceInfo info) { onDeviceRemoved(info); };
    m_pUsbDevice = std::make_unique<Quarl::usb::UsbDevice>();
    if (!m_pUsbDevice->initialize()) {
        postError(ERROR_LIBUSB, QStringLiteral("Error initializing LIBUSB"));
        return;
    }
    if (m_pUsbDevice->setupHotPlug())
        m_pUsbDevice->start();
}

void IoManager::onDeviceAdded(Quarl::usb::UsbDeviceInfo info)
{
    {
        std::lock_guard<std::mutex> lock(m_storageMutex);
        m_usbDevicePath = QString::fromStdString(info.deviceNode);
    }
    emit deviceAdded(info);
}

void IoManager::onDeviceRemoved(Quarl::usb::UsbDeviceInfo info)
{
    {
        std::lock_guard<std::mutex> lock(m_storageMutex);
        m_usbDevicePath = QString::fromStdString(info.deviceNode);
    }
    emit deviceRemoved(info);
}

void IoManager::onStorageModeChanged(GlobalSetupOperation::STORE_READINGS_TO target)
{
    m_pQueue->setStorageMode(target == GlobalSetupOperation::VOLATILE_BUFFER_ONLY);
}

// The prompt is cleared by a timer, so the reader is never kept waiting.
void IoManager::onCreateRecordRequested()
{
    PromptEvent::postPrompt(STR_SAVING_TO_INTERNAL_STORAGE, 0);
    m_pQueue->saveRecordToFile();
    QTimer::singleShot(m_recordPromptDelay, this, [] { PromptEvent::clearPrompt(); });
}

void IoManager::onNoMoreDigitizedData()
{
    m_pQueue->releaseStorage();
}

void IoManager::onRunStopStateChange(uint16_t runStopStateValue)
{
    if (runStopStateValue == InGuardCommands::liveTriggerCode(TriggerSetupOperation::LIVE_CONTINUOUS_OFF))
        m_pQueue->releaseStorage();
    emit runStopStateChange(runStopStateValue);
}

QString IoManager::recordPath(QString const& fileName)
{
    if (!recordfiles::isRecordFileName(fileName))
        return {};
    return QDir(MeasurementQueue::storageDirectory()).filePath(fileName);
}

void IoManager::onDeleteRecord(QString const& fileName)
{
    const QString path = recordPath(fileName);
    if (path.isEmpty()) {
        postError(ERROR_INVALID_PARAMETER);
        return;
    }
    startInPool(m_storagePool, [this, path] { deleteRecord(path); });
}

void IoManager::deleteRecord(QString const& path)
{
    std::lock_guard<std::mutex> lock(m_storageMutex);
    try {
        if (!QFileInfo::exists(path))
            return;
        deleteFile(path);
        const QFileInfo record(path);
        if (!RecordIndex(record.absolutePath()).remove(record.fileName())) {
            qDebug() << "IoManager: the index was left as it was after deleting" << record.fileName();
            return;
        }
        postRecordPrompt(STR_DELETED_RECORD, record.fileName());
    } catch (std::exception const& exception) {
        qDebug() << "IoManager:" << exception.what();
    } catch (...) {
        KESTRUNE_POST_UNKNOWN_EXCEPTION();
    }
}

void IoManager::deleteFile(QString const& path)
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

void IoManager::onCopyRecord(QString const& fileName)
{
    const QString path = recordPath(fileName);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        postError(ERROR_INVALID_PARAMETER);
        return;
    }
    startInPool(m_storagePool, [this, path] { copyRecordToUsb(path); });
}

void IoManager::onResynchronizeRecords()
{
    startInPool(m_storagePool, [this] {
        std::lock_guard<std::mutex> lock(m_storageMutex);
        ::sync();
    });
}

// After the deletions queued before it, like every change of the index.
void IoManager::onSaveRecordComment(QString const& fileName, QString const& comment)
{
    if (recordPath(fileName).isEmpty()) {
        postError(ERROR_INVALID_PARAMETER);
        return;
    }
    startInPool(m_storagePool, [this, fileName, comment] {
        std::lock_guard<std::mutex> lock(m_storageMutex);
        if (!RecordIndex(MeasurementQueue::storageDirectory()).setComment(fileName, comment))
            postError(ERROR_IO_FAILED);
    });
}

void IoManager::onRemoveRecordIndex()
{
    startInPool(m_storagePool, [this] {
        std::lock_guard<std::mutex> lock(m_storageMutex);
        if (!RecordIndex(MeasurementQueue::storageDirectory()).removeIndex())
            postError(ERROR_IO_FAILED);
    });
}

void IoManager::copyRecordToUsb(QString const& path)
{
    std::lock_guard<std::mutex> lock(m_storageMutex);
    const QString device = m_usbDevicePath;
    if (device.isEmpty() || !QFileInfo::exists(Quarl::Paths::resolve(device))) {
        PromptEvent::postSelfCancellingPrompt(STR_INSERT_USB);
        return;
    }
    QThread::msleep(unsigned(m_usbSettleDelay));
    if (!Quarl::usb::UsbDevice::doMount(device.toStdString(), USB_MOUNT_POINT, USB_FILE_SYSTEM)) {
        postError(ERROR_IO_FAILED);
        return;
    }
    QThread::msleep(unsigned(m_usbSettleDelay));
    PromptEvent::postPrompt(STR_COPYING_RECORDS, 0);

    // Only the ending names the file as CSV; a ".rec" elsewhere in the name stays.
    const QString fileName = QFileInfo(path).fileName();
    const QString csvName = fileName.left(fileName.size() - int(std::strlen(recordfiles::RECORD_EXTENSION))) + CSV_EXTENSION;
    const bool isCopied =
        convertRecordToCsv(path, QDir(Quarl::Paths::resolve(USB_MOUNT_POINT)).filePath(csvName));
    Quarl::usb::UsbDevice::doUnmount(USB_MOUNT_POINT);
    QThread::msleep(unsigned(m_usbSettleDelay));
    if (isCopied)
        postRecordPrompt(STR_COPIED_RECORD, fileName);
    else
        postError(ERROR_IO_FAILED);
}

// The CSV file appears on the stick only when the whole record went in.
bool IoManager::convertRecordToCsv(QString const& path, QString const& destination)
{
    // Only a record file is read: a device standing there would never end.
    const int fd = storedfiles::openToRead(StoredFile::nativePath(path));
    QFile source;
    if (fd < 0 || !source.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    storedfiles::Replacement file(StoredFile::nativePath(destination), 0644);
    QFile csv;
    if (!file.open() || !csv.open(file.descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return false;
    QDataStream records(&source);
    recordfiles::RECORD_HEADER header;
    // A type without a field list would never reach the end of the file.
    if (!recordfiles::readHeader(records, header) || !records::isValidType(header.recordType)
        || !records::hasField(RECORD_TYPE(header.recordType), PRIMARY_FIELD))
        return false;

    const QString serialNumber =
        Capabilities::m_pInstance != nullptr ? Capabilities::m_pInstance->serialNumber() : QString();
    QTextStream text(&csv);
    text << "# " << serialNumber << '\n';
    const qint64 size = source.size();
    int shownProgress = 0;
    while (!records.atEnd()) {
        const QStringList fields = MeasurementQueue::measurementAsList(records, short(header.recordType), header.scale,
            header.primaryDecimals, header.secondaryDecimals, header.primaryExponent, header.secondaryExponent);
        if (fields.isEmpty())
            break;
        text << fields.join(QLatin1Char(',')) << '\n';
        const int progress = int(source.pos() * 100 / size);
        if (progress > shownProgress + PROGRESS_STEP) {
            shownProgress = progress;
            PromptEvent::postPrompt(
                language::translateToString(STR_IN_PROGRESS) + QStringLiteral(": %1%").arg(progress), 0);
        }
    }
    text.flush();
    const bool isFlushed = csv.flush();
    csv.close();
    return text.status() == QTextStream::Ok && isFlushed && file.commit();
}

} // namespace Kestrune
