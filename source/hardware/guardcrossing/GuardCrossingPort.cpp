#include "guardcrossing/GuardCrossingPort.h"

#include "Errors.h"
#include "Paths.h"
#include "QueuedType.h"
#include "guardcrossing/InGuardReplies.h"
#include "guardcrossing/PacketLayouts.h"

#include <QDebug>
#include <QtEndian>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace Kestrune {

namespace {

using M = InGuardMessage;

constexpr short READ_FAILED = -22474;

// A write that keeps failing gives up after this many attempts, so a dead
// line cannot hold the thread for ever.
constexpr int WRITE_ATTEMPTS = 20;

QString portName()
{
    return QStringLiteral("/dev/ttyS2");
}

QString typeText(unsigned short type)
{
    return QStringLiteral("0x%1").arg(type, 4, 16, QLatin1Char('0'));
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

int GuardCrossingPort::m_portDescriptor = -1;
termios GuardCrossingPort::m_portSettings{};
termios GuardCrossingPort::m_lastPortSettings{};

const GuardCrossingPort::MESSAGE_ROUTE GuardCrossingPort::s_messageRoutes[] = {
    {TRIGGER_RF_MEASUREMENT, &GuardCrossingPort::handleTriggerRfMeasurement},
    {ABORT_RF_MEASUREMENT, &GuardCrossingPort::handleAbortRfMeasurement},
    {DIGITIZE_START, &GuardCrossingPort::handleDigitizeStart},
    {NO_MORE_DIGITIZED_DATA, &GuardCrossingPort::handleNoMoreDigitizedData},
    {TEMPERATURE_RESPONSE, &GuardCrossingPort::handleTemperatureResponse},
    {SINGLE_READING, &GuardCrossingPort::handleSingleMeasurement},
    {DIGITIZE_PROGRESS, &GuardCrossingPort::handleDigitizeProgress},
    {TIMESTAMP_START, &GuardCrossingPort::handleTimestampStart},
    {RESPONSE_BEGIN, &GuardCrossingPort::handleResponseBegin},
    {MODEL_NUMBER_RESPONSE, &GuardCrossingPort::handleModelNumberResponse},
    {RESPONSE_END, &GuardCrossingPort::handleResponseEnd},
    {CHANGE_RANGE, &GuardCrossingPort::handleChangeRange},
    {TRIGGER_STATE, &GuardCrossingPort::handleTriggerState},
    {LINE_FREQUENCY_RESPONSE, &GuardCrossingPort::handleLineFrequency},
    {ACTIVITY_RESPONSE, &GuardCrossingPort::handleActivityResponse},
    {TRIGGER_LIVE_RESPONSE, &GuardCrossingPort::handleTriggerLiveResponse},
    {RESPONSE_PENDING, &GuardCrossingPort::handleResponsePending},
};

const GuardCrossingPort::PACKET_ROUTE GuardCrossingPort::s_packetRoutes[] = {
    {PACKET_KIND::BLOCK16_MEASUREMENT, &GuardCrossingPort::transferBulkPacket},
    {PACKET_KIND::BLOCK32_MEASUREMENT, &GuardCrossingPort::transferBulkPacket},
    {PACKET_KIND::BLOCK16_AC_MEASUREMENT, &GuardCrossingPort::transferBulkAcPacket},
    {PACKET_KIND::BLOCK32_AC_MEASUREMENT, &GuardCrossingPort::transferBulkAcPacket},
    {PACKET_KIND::BLOCK64_MEASUREMENT, &GuardCrossingPort::processBulk64bitPacket},
    {PACKET_KIND::EXTENDED_MEASUREMENT_PACKET, &GuardCrossingPort::transferReading<M::EXTENDED_MEASUREMENT>},
    {PACKET_KIND::SCAN_MEASUREMENT_PACKET, &GuardCrossingPort::transferReading<M::SCAN_MEASUREMENT>},
    {PACKET_KIND::EXTENDED_SCAN_MEASUREMENT_PACKET, &GuardCrossingPort::transferReading<M::EXTENDED_SCAN_MEASUREMENT>},
    {PACKET_KIND::TIMESTAMPED_MEASUREMENT_PACKET, &GuardCrossingPort::transferReading<M::TIMESTAMPED_MEASUREMENT>},
    {PACKET_KIND::ADJUST_POINTS_LIST_RESPONSE, &GuardCrossingPort::transferAdjustPointsList},
    {PACKET_KIND::ADJUST_STEPS_LIST_RESPONSE, &GuardCrossingPort::transferAdjustStepsList},
    {PACKET_KIND::ADJUST_INFO_RESPONSE,
     &GuardCrossingPort::transferStructure<M::ADJUST_INFO, &GuardCrossingPort::adjustInfoResponse>},
    {PACKET_KIND::CAL_INFO_RESPONSE, &GuardCrossingPort::transferStructure<M::CAL_INFO, &GuardCrossingPort::calInfoResponse>},
    {PACKET_KIND::CAL_POINT_INFO_RESPONSE,
     &GuardCrossingPort::transferStructure<M::CAL_POINT_INFO, &GuardCrossingPort::calPointInfoResponse>},
    {PACKET_KIND::SELF_TEST_INFO_RESPONSE,
     &GuardCrossingPort::transferStructure<M::SELF_TEST_POINT_INFO, &GuardCrossingPort::selftestPointInfo>},
    {PACKET_KIND::SELF_TEST_RESULT_RESPONSE,
     &GuardCrossingPort::transferStructure<M::SELF_TEST_RESULT, &GuardCrossingPort::selftestResult>},
    {PACKET_KIND::SELF_TEST_STEP_LIST_RESPONSE, &GuardCrossingPort::transferSelfTestStepsList},
    {PACKET_KIND::ERROR_MESSAGE_PACKET,
     &GuardCrossingPort::transferStructure<M::ERR_MESSAGE, &GuardCrossingPort::errorMessageResponse>},
};

void GuardCrossingPort::registerMetaTypes()
{
    static const bool registered = [] {
        registerQueuedType<uint16_t>("uint16_t");
        registerQueuedType<int8_t>("int8_t");
        registerQueuedType<QVector<quint16>>("QVector<quint16>");
        registerQueuedType<QVector<QString>>("QVector<QString>");
        registerQueuedType<InGuardMessage::HARDWARE_RANGE_STATUS>();
        registerQueuedType<InGuardMessage::ADJUST_INFO>();
        registerQueuedType<InGuardMessage::CAL_INFO>();
        registerQueuedType<InGuardMessage::CAL_POINT_INFO>();
        registerQueuedType<InGuardMessage::SELF_TEST_POINT_INFO>();
        registerQueuedType<InGuardMessage::SELF_TEST_RESULT>();
        registerQueuedType<InGuardMessage::ERR_MESSAGE>();
        return true;
    }();
    Q_UNUSED(registered)
}

GuardCrossingPort::GuardCrossingPort(QSharedPointer<ReadingSink> queue, QObject* parent)
    : QObject(parent)
    , m_pQueue(std::move(queue))
{
    registerMetaTypes();
}

GuardCrossingPort::~GuardCrossingPort()
{
    delete m_pNotifier;
    closePort();
}

// ---------------------------------------------------------------- the line

int GuardCrossingPort::openPort()
{
    const QByteArray path = Quarl::Paths::resolve(portName()).toLocal8Bit();
    const int descriptor = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        postError(OPEN_FAILED, QStringLiteral("Failed to open guard-crossing port"));
        return -1;
    }
    auto failed = [descriptor](char const* what, int status) {
        qDebug() << what << portName() << "Status" << status << "Error" << systemError();
        ::close(descriptor);
        return -1;
    };
    int status = ::tcgetattr(descriptor, &m_portSettings);
    if (status != 0)
        return failed("Failed to get attributes for port", status);
    m_lastPortSettings = m_portSettings;

    ::cfmakeraw(&m_portSettings);
    ::cfsetispeed(&m_portSettings, B115200);
    ::cfsetospeed(&m_portSettings, B115200);
    m_portSettings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    m_portSettings.c_cflag |= CS8 | CLOCAL | CREAD;
    m_portSettings.c_cc[VMIN] = 1;
    m_portSettings.c_cc[VTIME] = 10;
    status = ::tcsetattr(descriptor, TCSANOW, &m_portSettings);
    if (status != 0)
        return failed("Failed to set attributes for port", status);

    ::fcntl(descriptor, F_SETFL, 0);
    qDebug().noquote() << QStringLiteral("Guard-crossing port '%1' found...").arg(portName());
    return descriptor;
}

void GuardCrossingPort::closePort()
{
    if (m_portDescriptor < 0)
        return;
    ::tcsetattr(m_portDescriptor, TCSAFLUSH, &m_lastPortSettings);
    ::close(m_portDescriptor);
    m_portDescriptor = -1;
}

bool GuardCrossingPort::initialize()
{
    delete m_pNotifier;
    m_pNotifier = nullptr;
    closePort();
    m_portDescriptor = openPort();
    if (m_portDescriptor < 0)
        return false;

    if (m_pBeginAckTimer == nullptr) {
        m_pBeginAckTimer = new QTimer(this);
        m_pEndAckTimer = new QTimer(this);
        m_pTriggerAnswerTimer = new QTimer(this);
        m_pTriggerAnswerTimer->setSingleShot(true);
        m_pListAnswersTimer = new QTimer(this);
        m_pListAnswersTimer->setSingleShot(true);
        m_pSettleTimer = new QTimer(this);
        m_pSettleTimer->setSingleShot(true);
        m_pPacketTimer = new QTimer(this);
        m_pPacketTimer->setSingleShot(true);
        connect(m_pPacketTimer, &QTimer::timeout, this, &GuardCrossingPort::onPacketTimeout);
        connect(this, &GuardCrossingPort::executeCommandList, this, &GuardCrossingPort::onExecuteCommandList,
                Qt::QueuedConnection);
        connect(this, &GuardCrossingPort::beginResponseReceived, this, &GuardCrossingPort::onNextCommand,
                Qt::QueuedConnection);
        connect(this, &GuardCrossingPort::nextCommand, this, &GuardCrossingPort::onNextCommand, Qt::QueuedConnection);
        connect(this, &GuardCrossingPort::acknowledgeOperationComplete, this,
                &GuardCrossingPort::onAcknowledgeOperationComplete, Qt::QueuedConnection);
        connect(m_pBeginAckTimer, &QTimer::timeout, this, &GuardCrossingPort::onBeginAckTimeout, Qt::QueuedConnection);
        connect(m_pEndAckTimer, &QTimer::timeout, this, &GuardCrossingPort::onEndAckTimeout, Qt::QueuedConnection);
        connect(m_pTriggerAnswerTimer, &QTimer::timeout, this, &GuardCrossingPort::onTriggerAnswerTimeout);
        connect(m_pListAnswersTimer, &QTimer::timeout, this, &GuardCrossingPort::onListAnswersTimeout);
        connect(m_pSettleTimer, &QTimer::timeout, this, &GuardCrossingPort::onSettled);
    }
    setAcknowledgeTimeout(m_acknowledgeTimeout);

    // An empty list puts the inguard back in step whatever it was doing; its
    // answers are thrown away with everything else still on the line once it
    // has had the time to give them. Until then nothing else goes out.
    writeAll(InGuardMessage(InGuardMessage::BEGIN_MARKER, SEND_BEGIN_TOKEN).buffer(), InGuardMessage::SIZE);
    writeAll(InGuardMessage(InGuardMessage::END_MARKER, SEND_END_TOKEN).buffer(), InGuardMessage::SIZE);
    m_isSettling = true;
    m_pSettleTimer->start(m_settleTime);
    return true;
}

void GuardCrossingPort::onSettled()
{
    ::tcflush(m_portDescriptor, TCIOFLUSH);
    {
        std::lock_guard<std::mutex> lock(m_readerMutex);
        m_filled = 0;
        m_consumed = 0;
        m_isHunting = false;
        resetPacketState();
    }
    m_isSettling = false;
    if (m_isCommsRequested)
        startComms();
    // Lists closed in the meantime go first; live commands follow them, as
    // they would follow a list in flight.
    if (m_isBusy)
        emit executeCommandList();
    else
        sendLiveCommands();
    emit communicationsReady();
}

void GuardCrossingPort::startComms()
{
    m_isCommsRequested = true;
    if (m_portDescriptor < 0 || m_pNotifier != nullptr || m_isSettling)
        return;
    m_pNotifier = new QSocketNotifier(m_portDescriptor, QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &GuardCrossingPort::onReadPending, Qt::DirectConnection);
}

void GuardCrossingPort::setAcknowledgeTimeout(int milliseconds)
{
    m_acknowledgeTimeout = milliseconds;
    if (m_pBeginAckTimer != nullptr) {
        for (QTimer* pTimer : {m_pBeginAckTimer, m_pEndAckTimer, m_pTriggerAnswerTimer, m_pListAnswersTimer})
            pTimer->setInterval(milliseconds);
    }
}

bool GuardCrossingPort::send(InGuardMessage const& message)
{
    return writeAll(message.buffer(), InGuardMessage::SIZE);
}

bool GuardCrossingPort::sendBuffer(uint8_t const* data, size_t length)
{
    return writeAll(data, length);
}

bool GuardCrossingPort::writeAll(uint8_t const* data, size_t length)
{
    int failures = 0;
    while (length > 0 && m_portDescriptor >= 0) {
        const ssize_t written = ::write(m_portDescriptor, data, length);
        if (written > 0) {
            data += written;
            length -= size_t(written);
            continue;
        }
        if (errno != EINTR)
            qDebug() << "GuardCrossingPort::send: Write failed for port" << portName() << "Error" << systemError();
        if (++failures == WRITE_ATTEMPTS)
            return false;
    }
    return length == 0;
}

// ---------------------------------------------------------------- the reader

void GuardCrossingPort::onReadPending(int)
{
    std::lock_guard<std::mutex> lock(m_readerMutex);
    makeRoom();
    const std::size_t space = std::min(READ_SIZE, RECEIVE_BUFFER_SIZE - m_filled);
    const ssize_t count = ::read(m_portDescriptor, m_buffer.data() + m_filled, space);
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (count <= 0) {
        // A line that is gone stays readable for ever; stop listening rather
        // than spin on it.
        stopReading(count == 0 ? QStringLiteral("end of file") : systemError());
        return;
    }
    m_filled += unsigned(count);
    processInputBuffer();
}

void GuardCrossingPort::receive(uint8_t const* data, std::size_t length)
{
    std::lock_guard<std::mutex> lock(m_readerMutex);
    while (length > 0) {
        makeRoom();
        const std::size_t count = std::min({length, READ_SIZE, RECEIVE_BUFFER_SIZE - m_filled});
        if (count == 0)
            return;
        std::memcpy(m_buffer.data() + m_filled, data, count);
        m_filled += unsigned(count);
        data += count;
        length -= count;
        processInputBuffer();
    }
}

void GuardCrossingPort::stopReading(QString const& reason)
{
    if (m_pNotifier != nullptr)
        m_pNotifier->setEnabled(false);
    reportError(READ_FAILED, QStringLiteral("Read failed for port: %1. Error: %2").arg(portName(), reason));
}

// Unconsumed bytes move to the front whenever the next read would not fit
// behind them, so a continuous stream never fills the buffer.
void GuardCrossingPort::makeRoom()
{
    if (m_consumed == 0 || RECEIVE_BUFFER_SIZE - m_filled >= READ_SIZE)
        return;
    std::memmove(m_buffer.data(), m_buffer.data() + m_consumed, m_filled - m_consumed);
    m_filled -= m_consumed;
    m_consumed = 0;
}

void GuardCrossingPort::processInputBuffer()
{
    while (m_filled - m_consumed >= m_expected) {
        if (m_pendingKind != PACKET_KIND::NONE) {
            processPacket();
            m_consumed += m_expected;
            resetPacketState();
        } else if (!m_isHunting || hunt()) {
            processPacketHeader();
        }
    }
    if (m_consumed == m_filled) {
        m_filled = 0;
        m_consumed = 0;
    }
}

// Steps over bytes until a valid header of a type the inguard sends starts at
// the consumed index; false when the bytes ran out first.
bool GuardCrossingPort::hunt()
{
    while (m_filled - m_consumed >= InGuardMessage::SIZE) {
        unsigned char const* start = m_buffer.data() + m_consumed;
        if (InGuardMessage::isValidMessage(start)
            && InGuardReplies::find(qFromLittleEndian<quint16>(start + InGuardMessage::PAYLOAD_SIZE)) != nullptr) {
            m_isHunting = false;
            return true;
        }
        ++m_consumed;
    }
    return false;
}

bool GuardCrossingPort::processPacketHeader()
{
    const unsigned offset = m_consumed;
    try {
        if (!m_header.setFromBuffer(m_buffer.data() + offset)) {
            reportHeaderError(offset);
            m_isHunting = true;
            m_consumed = offset + 1;
            return false;
        }
        m_consumed = offset + InGuardMessage::SIZE;
        handleStatusMessage();
        return true;
    } catch (std::exception const& exception) {
        reportError(EXCEPTION_ERROR, exceptionText(exception.what(), __FILE__, __LINE__, Q_FUNC_INFO));
    } catch (...) {
        reportError(EXCEPTION_ERROR, unknownExceptionText(__FILE__, __LINE__, Q_FUNC_INFO));
    }
    m_consumed = offset + InGuardMessage::SIZE;
    resetPacketState();
    return false;
}

bool GuardCrossingPort::processPacket()
{
    try {
        unsigned char* data = m_buffer.data() + m_consumed;
        if (!InGuardMessage::isValidBuffer(data, static_cast<unsigned short>(m_expected))) {
            reportPacketDataError(m_consumed);
            return false;
        }
        extractPacketPayload(data, m_expected - 2);
        return true;
    } catch (std::exception const& exception) {
        reportError(EXCEPTION_ERROR, exceptionText(exception.what(), __FILE__, __LINE__, Q_FUNC_INFO));
    } catch (...) {
        reportError(EXCEPTION_ERROR, unknownExceptionText(__FILE__, __LINE__, Q_FUNC_INFO));
    }
    return false;
}

void GuardCrossingPort::handleStatusMessage()
{
    const unsigned short type = m_header.type();
    for (MESSAGE_ROUTE const& route : s_messageRoutes) {
        if (route.type == type) {
            (this->*route.handler)(m_header);
            return;
        }
    }
    InGuardReplies::REPLY const* reply = InGuardReplies::find(type);
    if (reply == nullptr) {
        handleUnrecognizedMessage(type);
        return;
    }
    announcePacket(reply->kind, m_header.payloadAsWord());
}

void GuardCrossingPort::announcePacket(PACKET_KIND kind, unsigned length)
{
    m_bulkFlow.onHeader(kind);
    if (length == 0)
        return;
    if (InGuardReplies::checkPacketLength(kind, length) != InGuardReplies::WIRE_OK) {
        // A length that cannot be true for this kind: the header is not
        // trusted, and the bytes after it are searched for the next message.
        reportHeaderError(m_consumed - InGuardMessage::SIZE);
        m_isHunting = true;
        return;
    }
    m_pendingKind = kind;
    m_expected = length + 2;
    if (m_pPacketTimer != nullptr)
        m_pPacketTimer->start(m_packetTimeout);
}

// The data a header announced did not come in time: the header lied, and
// what did come may hold the next messages.
void GuardCrossingPort::onPacketTimeout()
{
    std::lock_guard<std::mutex> lock(m_readerMutex);
    if (m_pendingKind == PACKET_KIND::NONE)
        return;
    const QString type = typeText(m_header.type());
    const unsigned received = m_filled - m_consumed;
    qDebug().noquote() << "Message type: " << type;
    qDebug().noquote() << "Buffer: " << byteList(m_consumed, m_filled);
    reportError(InGuardReplies::BAD_CHECKSUM, QStringLiteral("Packet incomplete: %1 (%2 of %3 bytes)")
                                                  .arg(type).arg(received).arg(m_expected));
    resetPacketState();
    m_isHunting = true;
    processInputBuffer();
}

void GuardCrossingPort::extractPacketPayload(unsigned char* data, unsigned length)
{
    for (PACKET_ROUTE const& route : s_packetRoutes) {
        if (route.kind == m_pendingKind) {
            (this->*route.handler)(data, length);
            return;
        }
    }
}

void GuardCrossingPort::resetPacketState()
{
    m_pendingKind = PACKET_KIND::NONE;
    m_expected = InGuardMessage::SIZE;
    if (m_pPacketTimer != nullptr)
        m_pPacketTimer->stop();
}

QString GuardCrossingPort::byteList(unsigned from, unsigned to) const
{
    QString list;
    for (unsigned i = from; i < to && i < RECEIVE_BUFFER_SIZE; ++i)
        list += QStringLiteral("0x%1, ").arg(m_buffer[i], 2, 16, QLatin1Char('0'));
    return list;
}

void GuardCrossingPort::reportHeaderError(unsigned offset)
{
    const QString type = typeText(qFromLittleEndian<quint16>(m_buffer.data() + offset + InGuardMessage::PAYLOAD_SIZE));
    const QString bytes = byteList(0, offset + InGuardMessage::SIZE);
    qDebug().noquote() << "Message type: " << type;
    qDebug().noquote() << "Buffer: " << bytes;
    reportError(InGuardReplies::BAD_CHECKSUM, QStringLiteral("Bad checksum: %1 (%2, %3) - %4")
                                                  .arg(type).arg(m_filled).arg(offset).arg(bytes));
}

void GuardCrossingPort::reportPacketDataError(unsigned offset)
{
    const QString type = typeText(m_header.type());
    const QString bytes = byteList(0, offset + m_expected);
    qDebug().noquote() << "Message type: " << type;
    qDebug().noquote() << "Buffer: " << bytes;
    qDebug().noquote() << "Residual: " << byteList(offset + m_expected, m_filled);
    reportError(InGuardReplies::BAD_CHECKSUM, QStringLiteral("Bad checksum (ext): %1 (%2, %3) - %4")
                                                  .arg(type).arg(m_filled).arg(offset).arg(bytes));
}

void GuardCrossingPort::reportError(short code, QString const& text)
{
    // What was skipped, or never came, may have been a reading the run
    // awaits, or the inguard's answer to a trigger it has taken: neither
    // comes.
    if (code == InGuardReplies::BAD_CHECKSUM || code == InGuardReplies::UNHANDLED_MESSAGE
        || code == READY_NOT_RECEIVED || code == COMPLETE_NOT_RECEIVED)
        endAwaitedRun();
    postLinkError(code, text);
}

void GuardCrossingPort::postLinkError(short code, QString const& text)
{
    postError(code, text);
    emit errorReported(code);
}

// The wait for the answer ends as if it had come; the readings, or the end
// of their run, tell the rest. An answer that comes late after all may end
// the next trigger's wait early: its fetch still waits for its readings.
void GuardCrossingPort::endAwaitedRun()
{
    m_pQueue->endTriggerRun();
    emit triggerAcknowledged(true);
}

void GuardCrossingPort::onRunSilent()
{
    reportError(COMPLETE_NOT_RECEIVED, QStringLiteral("Internal communications\nReadings not received"));
}

// ---------------------------------------------------------------- messages

void GuardCrossingPort::handleTriggerRfMeasurement(InGuardMessage const&)
{
    emit triggerRfMeasurement();
}

void GuardCrossingPort::handleAbortRfMeasurement(InGuardMessage const&)
{
    emit abortRfMeasurement();
}

void GuardCrossingPort::handleDigitizeStart(InGuardMessage const&)
{
    emit digitizeStartAcquisition();
}

void GuardCrossingPort::handleNoMoreDigitizedData(InGuardMessage const&)
{
    m_bulkFlow.onNoMoreData();
    emit noMoreDigitizedData();
}

void GuardCrossingPort::handleTemperatureResponse(InGuardMessage const& message)
{
    emit inguardTemperatureResponse(float(message.payloadAsDouble()));
}

void GuardCrossingPort::handleSingleMeasurement(InGuardMessage const& message)
{
    if (m_isReadyForMeasurements)
        m_pQueue->push(message.payloadAsDouble());
    resetPacketState();
}

void GuardCrossingPort::handleDigitizeProgress(InGuardMessage const& message)
{
    emit digitizeCaptureProgress(InGuardReplies::digitizeProgress(message.payloadAsDouble()));
}

void GuardCrossingPort::handleTimestampStart(InGuardMessage const& message)
{
    m_pQueue->timestampAndSetScale(message.payloadAsDouble());
    if (m_isFunctionChangePending) {
        m_isFunctionChangePending = false;
        stopListAnswersTimerOnceAnswered();
        emit functionChangeCompleteAcknowledged();
    }
}

void GuardCrossingPort::handleModelNumberResponse(InGuardMessage const& message)
{
    emit modelNumberResponse(message.payloadAsWord());
}

void GuardCrossingPort::handleChangeRange(InGuardMessage const& message)
{
    m_rangeStatus = InGuardReplies::rangeStatus(message);
    // The readings from now on are taken on this range only when no list
    // follows the one it answers: a later one, queued or being built, may
    // choose another range, and the queue would open to the readings the
    // inguard takes before that list reaches it.
    const quint64 answered = m_isRangeReportDue ? m_endedList : m_listsStarted;
    m_isRangeReportDue = false;
    stopListAnswersTimerOnceAnswered();
    if (answered == m_listsQueued && m_nesting == 0)
        m_pQueue->confirmRange(m_rangeStatus.rangeIndex);
    if (m_isEmptyTransaction) {
        m_isEmptyTransaction = false;
        return;
    }
    emit inguardRangesConfirmed(m_functionCode, m_rangeStatus);
}

void GuardCrossingPort::handleTriggerState(InGuardMessage const& message)
{
    emit triggerStateChange(message.payloadAsWord());
    m_triggerState = message.payloadAsWord();
}

void GuardCrossingPort::handleLineFrequency(InGuardMessage const& message)
{
    emit lineFrequencyResponse(message.payloadAsWord());
}

void GuardCrossingPort::handleActivityResponse(InGuardMessage const& message)
{
    emit activityResponse(static_cast<int8_t>(message.buffer()[0]));
}

void GuardCrossingPort::handleResponsePending(InGuardMessage const& message)
{
    qDebug().noquote() << "GuardCrossingPort::handleResponsePending() : " << message.payloadAsLong();
}

void GuardCrossingPort::handleUnrecognizedMessage(unsigned short type)
{
    const QString text = QStringLiteral("Unhandled message: %1").arg(typeText(type));
    qDebug().noquote() << text;
    reportError(InGuardReplies::UNHANDLED_MESSAGE, text);
    resetPacketState();
    // Fletcher sums do not see zero bytes shifted in or out, so a reader one
    // byte out of step still finds valid sums; a type the inguard never
    // sends is the sign of it.
    m_isHunting = true;
    m_consumed -= InGuardMessage::SIZE - 1;
}

// ---------------------------------------------------------------- packets

void GuardCrossingPort::transferBulkPacket(unsigned char* data, unsigned length)
{
    if (m_isReadyForMeasurements) {
        m_pQueue->push(data, length, m_pendingKind == PACKET_KIND::BLOCK16_MEASUREMENT ? 2 : 4);
        afterBulkPacket();
    }
}

void GuardCrossingPort::transferBulkAcPacket(unsigned char* data, unsigned length)
{
    if (m_isReadyForMeasurements) {
        m_pQueue->push(data, length, m_pendingKind == PACKET_KIND::BLOCK16_AC_MEASUREMENT ? 2 : 4, 4);
        afterBulkPacket();
    }
}

void GuardCrossingPort::processBulk64bitPacket(unsigned char* data, unsigned length)
{
    if (!m_isReadyForMeasurements)
        return;
    const int mode = m_pQueue->timestampMode();
    for (auto const& record : InGuardReplies::bulk64Records(data, length)) {
        if (mode == 1)
            m_pQueue->push(record.reading);
        else if (mode == 0)
            m_pQueue->push(record);
    }
    afterBulkPacket();
}

void GuardCrossingPort::afterBulkPacket()
{
    m_bulkFlow.onPacket(m_pendingKind);
    QMetaObject::invokeMethod(this, &GuardCrossingPort::onSendReadyForBinary, Qt::QueuedConnection);
}

void GuardCrossingPort::onSendReadyForBinary()
{
    if (m_bulkFlow.shouldSendReadyForMore(m_isInFlight))
        send(InGuardMessage(InGuardMessage::PAYLOAD{}, READY_FOR_MORE));
}

template <class T>
bool GuardCrossingPort::decodePacket(unsigned char* data, unsigned length, T& structure)
{
    const std::optional<T> decoded = PacketLayouts::decode<T>(data, length);
    if (!decoded) {
        reportPacketDataError(m_consumed);
        return false;
    }
    structure = *decoded;
    return true;
}

template <class T>
void GuardCrossingPort::transferReading(unsigned char* data, unsigned length)
{
    T reading;
    if (m_isReadyForMeasurements && decodePacket(data, length, reading))
        m_pQueue->push(reading);
}

template <class T, void (GuardCrossingPort::*Signal)(T)>
void GuardCrossingPort::transferStructure(unsigned char* data, unsigned length)
{
    T structure;
    if (decodePacket(data, length, structure))
        emit(this->*Signal)(structure);
}

void GuardCrossingPort::transferAdjustPointsList(unsigned char* data, unsigned length)
{
    emit adjustPointsListResponse(InGuardReplies::idList(data, length));
}

void GuardCrossingPort::transferAdjustStepsList(unsigned char* data, unsigned length)
{
    const InGuardReplies::STEPS_LIST list = InGuardReplies::stepsList(data, length);
    emit adjustStepsListResponse(list.ids, list.names);
}

void GuardCrossingPort::transferSelfTestStepsList(unsigned char* data, unsigned length)
{
    emit selftestStepsListResponse(InGuardReplies::idList(data, length));
}

void GuardCrossingPort::setPrimaryDisplayRange(DevorizeRanges* pRanges)
{
    m_pQueue->setPrimaryDisplayRange(pRanges, m_readerMutex);
}

void GuardCrossingPort::setDisplayRanges(DevorizeRanges* pPrimary, DevorizeRanges* pSecondary)
{
    m_pQueue->setDisplayRanges(pPrimary, pSecondary, m_readerMutex);
}

void GuardCrossingPort::mathActivationChanged(bool isActive)
{
    m_pQueue->setMathActivation(isActive, m_readerMutex);
}

void GuardCrossingPort::mathScalingChanged(double m, double c, double z, bool isNormalized)
{
    m_pQueue->setMathScaling(m, c, z, isNormalized, m_readerMutex);
}

void GuardCrossingPort::mathAveragingChanged(bool isAveraging, MathOperation::MATH_AVERAGE_TYPE type,
                                             unsigned blockSize, unsigned rollingSize)
{
    MathCalculation::AVERAGING_TYPE averaging = MathCalculation::NO_AVERAGING;
    unsigned count = 0;
    if (isAveraging && type == MathOperation::BLOCK) {
        averaging = MathCalculation::BLOCK_AVERAGING;
        count = blockSize;
    } else if (isAveraging && type == MathOperation::ROLLING) {
        averaging = MathCalculation::ROLLING_AVERAGING;
        count = rollingSize;
    }
    m_pQueue->setMathAveraging(averaging, count, m_readerMutex);
}

void GuardCrossingPort::mathUnitsChanged(bool isUsingUnits, MathOperation::MATH_REFERENCE_TYPE type)
{
    // The queue's reference types are the operation's shifted by one, 0 being none.
    const bool isKnown = type >= MathOperation::PERCENT && type <= MathOperation::DB_UNITY;
    const auto reference = isUsingUnits && isKnown ? MathCalculation::REFERENCE_TYPE(type + 1)
                                                   : MathCalculation::NO_REFERENCE;
    m_pQueue->setMathUnits(isUsingUnits, reference, m_readerMutex);
}

} // namespace Kestrune
