// Firmware loading through the guard-crossing port: the inguard is switched
// into its boot loader, and each image goes over line by line, every line
// acknowledged before the next one leaves.
#include "guardcrossing/GuardCrossingPort.h"

#include "FirmwareSplash.h"
#include "StoredFile.h"
#include "guardcrossing/InGuardCommands.h"
#include "guardcrossing/StatusErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cctype>

#include <sys/stat.h>
#include <unistd.h>

namespace Kestrune {

namespace {

// "Measurement system checksum fail" / "Retry firmware update".
constexpr short UPDATE_NOT_POSSIBLE = -22471;
constexpr short UNKNOWN_LOADER_STATUS = -22369;

const STATUS_ERROR s_bootLoaderStatuses[] = {
    {1, -22376}, // unexpected command
    {2, -22375}, // invalid command
    {3, -22373}, // corrupted communication
    {4, -22372}, // not in update mode
    {5, -22371}, // data failed checksum
    {6, -22370}, // hardware fault
};

// An image is hexadecimal text: two characters per byte.
constexpr quint32 CHARACTERS_PER_BYTE = 2;
constexpr float PROGRESS_SHOWN_EVERY = 5.0f;
// The two check bytes that follow every line.
constexpr int CHECK_BYTES = 2;
// Far above the images of either processor: anything larger is not one.
constexpr qint64 MAX_IMAGE_SIZE = 64 * 1024 * 1024;

} // namespace

void GuardCrossingPort::initializeUpdate(QString const& inguardFile, QString const& fpgaFile)
{
    m_firmwareFiles.clear();
    if (!inguardFile.isEmpty())
        m_firmwareFiles.append({inguardFile, INGUARD_IMAGE});
    if (!fpgaFile.isEmpty())
        m_firmwareFiles.append({fpgaFile, FPGA_IMAGE});
    m_progress = 0.0f;
    m_lastProgressShown = 0.0f;
    m_numberOfFiles = m_firmwareFiles.size();
    connect(this, &GuardCrossingPort::sendLine, this, &GuardCrossingPort::onSendLine,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    requestUpdate();
}

void GuardCrossingPort::requestUpdate()
{
    if (m_firmwareFiles.isEmpty()) {
        m_isUpdateFinished = true;
        disconnect(this, &GuardCrossingPort::sendLine, this, &GuardCrossingPort::onSendLine);
        send(InGuardMessage(InGuardMessage::PAYLOAD{}, FIRMWARE_UPDATE_FINISH));
        FirmwareSplash::showFinished();
        emit firmwareUpdateFinished();
        return;
    }
    const FirmwareFiles file = m_firmwareFiles.takeFirst();
    m_fileTypeInProgress = file.type;
    // Refused before anything of the file goes out, so the inguard is not
    // left with part of an image that could never be completed.
    const QString refusal = readUpdateFileIntoMemory(file.path);
    if (!refusal.isEmpty()) {
        failUpdate(FIRMWARE_FILE_REFUSED, refusedImageText(file.path, refusal));
        return;
    }
    const auto queuedOnce = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
    if (file.type == INGUARD_IMAGE) {
        connect(this, &GuardCrossingPort::startInguardUpdate, this, &GuardCrossingPort::onStartInguardUpdate,
                queuedOnce);
    } else {
        connect(this, &GuardCrossingPort::startFpgaUpdate, this, &GuardCrossingPort::onStartFpgaUpdate, queuedOnce);
    }
    m_isUpdateModeSelected = false;
    sendUpdateBegin();
}

// Empty when the image is in memory; otherwise why it was refused.
QString GuardCrossingPort::readUpdateFileIntoMemory(QString const& path)
{
    m_updateByteCount = 0;
    m_nextLineIndex = 0;
    const QString refusal = readImage(path, m_updateLines);
    for (QString const& line : m_updateLines)
        m_updateByteCount += quint32(line.size());
    m_updateByteCount /= CHARACTERS_PER_BYTE;
    return refusal;
}

QString GuardCrossingPort::refusedImageText(QString const& path, QString const& refusal)
{
    return QStringLiteral("Loader - firmware file refused: %1 (%2)").arg(path, refusal);
}

QString GuardCrossingPort::refusalOfImage(QString const& path)
{
    QStringList lines;
    return readImage(path, lines);
}

// The image's lines, each without its line end; a file that has gone loads
// as no lines. Empty when they can be sent; otherwise why not.
QString GuardCrossingPort::readImage(QString const& path, QStringList& lines)
{
    lines.clear();
    const QString refusal = refusalOfUpdatePath(path);
    if (!refusal.isEmpty())
        return refusal;
    QByteArray bytes;
    const storedfiles::ReadResult result = StoredFile::read(path, MAX_IMAGE_SIZE, bytes);
    if (result == storedfiles::ReadResult::DAMAGED)
        return QStringLiteral("unreadable or larger than an image can be");
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.isEmpty())
        return QString();
    const QList<QByteArray> rawLines = bytes.split('\n');
    QStringList text;
    for (int i = 0; i < rawLines.size(); ++i) {
        QByteArray line = rawLines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        // The image is hexadecimal text: the boot loader takes nothing else.
        if (!std::all_of(line.begin(), line.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return QStringLiteral("line %1 is not hexadecimal").arg(i + 1);
        if (line.size() + CHECK_BYTES > int(MAXIMUM_PACKET_SIZE))
            return QStringLiteral("line %1 has %2 characters").arg(i + 1).arg(line.size());
        text.append(QString::fromLatin1(line));
    }
    lines = text;
    return QString();
}

// Only an image that nobody but this program's user could have written or
// swapped goes into the inguard: a regular file, not a link, in a folder of
// that user, neither writable by others. Empty when so; otherwise why not.
// A missing file is left to the read, which finds no lines.
QString GuardCrossingPort::refusalOfUpdatePath(QString const& path)
{
    struct stat file = {};
    if (::lstat(QFile::encodeName(path).constData(), &file) != 0)
        return QString();
    if (!S_ISREG(file.st_mode))
        return QStringLiteral("not a regular file");
    struct stat folder = {};
    const QByteArray folderPath = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::stat(folderPath.constData(), &folder) != 0)
        return QStringLiteral("folder not found");
    const uid_t user = ::geteuid();
    if (file.st_uid != user || folder.st_uid != user)
        return QStringLiteral("not owned by the program's user");
    if ((file.st_mode & S_IWOTH) != 0 || (folder.st_mode & S_IWOTH) != 0)
        return QStringLiteral("writable by others");
    return QString();
}

// A begin token with a zero payload: the measuring firmware answers it with
// its version, the boot loader with a word of 0xF0000000 or more.
void GuardCrossingPort::sendUpdateBegin()
{
    m_pBeginAckTimer->start();
    sendLoadMessage(InGuardMessage(InGuardMessage::PAYLOAD{}, SEND_BEGIN_TOKEN));
    m_isUpdateRequested = true;
}

void GuardCrossingPort::performFirmwareUpdateModeSelect()
{
    m_isUpdateRequested = false;
    if (m_isUpdateModeSelected) {
        failUpdate(UPDATE_NOT_POSSIBLE, QString());
        return;
    }
    m_isUpdateModeSelected = true;
    connect(this, &GuardCrossingPort::transactionComplete, this, &GuardCrossingPort::onUpdateModeListComplete,
            Qt::UniqueConnection);
    gotoFirmwareUpdateMode();
}

// The inguard restarts into its boot loader once it has acknowledged the
// update-mode list; it is asked again only when it has had the time to, and
// never while the list is still on its way.
void GuardCrossingPort::onUpdateModeListComplete()
{
    if (m_functionCode != InGuardCommands::FIRMWARE_UPDATE_MODE)
        return;
    disconnect(this, &GuardCrossingPort::transactionComplete, this, &GuardCrossingPort::onUpdateModeListComplete);
    QTimer::singleShot(m_updateModeDelay, this, &GuardCrossingPort::onSendBeginUpdateFirmware);
}

void GuardCrossingPort::gotoFirmwareUpdateMode()
{
    queueFunctionList(InGuardCommands::FIRMWARE_UPDATE_MODE);
}

void GuardCrossingPort::onSendBeginUpdateFirmware()
{
    sendUpdateBegin();
}

void GuardCrossingPort::performUpdateResponseBegin()
{
    m_isUpdateRequested = false;
    m_isUpdateFinished = false;
    switch (m_fileTypeInProgress) {
    case INGUARD_IMAGE:
        emit startInguardUpdate();
        break;
    case FPGA_IMAGE:
        emit startFpgaUpdate();
        break;
    default:
        // The boot loader answered, but nothing is being loaded.
        reportError(UPDATE_NOT_POSSIBLE, QString());
        break;
    }
}

void GuardCrossingPort::onStartInguardUpdate()
{
    disconnect(this, &GuardCrossingPort::startInguardUpdate, this, &GuardCrossingPort::onStartInguardUpdate);
    sendLoadMessage(InGuardMessage(InGuardMessage::payloadFromWord(m_updateByteCount), FIRMWARE_UPDATE_START));
    // The next answer from the measuring firmware reports the new version.
    m_inguardVersion = 0;
}

void GuardCrossingPort::onStartFpgaUpdate()
{
    disconnect(this, &GuardCrossingPort::startFpgaUpdate, this, &GuardCrossingPort::onStartFpgaUpdate);
    sendLoadMessage(InGuardMessage(InGuardMessage::payloadFromWord(1), FIRMWARE_UPDATE_START));
}

// Every message of a load awaits its answer before the next one goes out,
// and every answer is timed: a boot loader that goes silent mid-load ends the
// load instead of leaving it waiting. A begin token has its own timer.
void GuardCrossingPort::sendLoadMessage(InGuardMessage const& message)
{
    m_isInFlight = true;
    if (message.type() != SEND_BEGIN_TOKEN)
        m_pEndAckTimer->start();
    send(message);
}

void GuardCrossingPort::performUpdateResponseEnd(unsigned short status)
{
    if (status != 0) {
        FirmwareSplash::showError();
        postBootLoaderError(status);
        return;
    }
    const int lines = m_updateLines.size();
    float step = lines > 0 ? 100.0f / float(lines) : 0.0f;
    if (m_numberOfFiles > 0)
        step /= float(m_numberOfFiles);
    m_progress += step;

    if (m_nextLineIndex < quint32(lines)) {
        emit sendLine(int(m_nextLineIndex++));
        if (m_progress - m_lastProgressShown >= PROGRESS_SHOWN_EVERY) {
            m_lastProgressShown = m_progress;
            FirmwareSplash::showProgress(quint8(m_progress));
        }
    } else if (!m_isUpdateFinished) {
        requestUpdate();
    }
}

void GuardCrossingPort::onSendLine(int lineNumber)
{
    // The hexadecimal text itself goes out, one byte per character.
    const QByteArray line = m_updateLines.at(lineNumber).toLatin1();
    sendLoadMessage(InGuardMessage(InGuardMessage::payloadFromWord(quint32(line.size())), FIRMWARE_LINE));
    const QByteArray framed = InGuardMessage::framePacket(line);
    sendBuffer(reinterpret_cast<uint8_t const*>(framed.constData()), std::size_t(framed.size()));
}

void GuardCrossingPort::postBootLoaderError(unsigned short status)
{
    reportError(errorForStatus(s_bootLoaderStatuses, status, UNKNOWN_LOADER_STATUS), QString());
}

// The load stops where it is: nothing more is sent, and the splash says so.
void GuardCrossingPort::failUpdate(short code, QString const& text)
{
    reportError(code, text);
    FirmwareSplash::showError();
}

bool GuardCrossingPort::isFirmwareLoading() const
{
    return m_fileTypeInProgress >= 0 && !m_isUpdateFinished;
}

} // namespace Kestrune
