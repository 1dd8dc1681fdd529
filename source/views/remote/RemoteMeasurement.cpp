#include "RemoteMeasurement.h"

#include "IoManager.h"
#include "MeasurementStatus.h"
#include "RemoteManager.h"
#include "RemotePortsView.h"
#include "RemoteStatus.h"
#include "setup/TriggerSetupOperation.h"
#include "umsgx.h"
#include "uoutput.h"

#include <QScopeGuard>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace Kestrune {

namespace {

const char* const NOT_A_NUMBER_TEXT = "+9.91E+37";

// The instrument's readings: the measurement queue behind the I/O manager,
// the expected count from the trigger model.
class IoReadingSource : public ReadingSource
{
public:
    explicit IoReadingSource(IoManager* pIo)
        : m_pIo(pIo)
    {
    }
    unsigned expectedMeasurements() const override
    {
        TriggerSetupOperation const* pTrigger = TriggerSetupOperation::instance();
        return pTrigger != nullptr ? pTrigger->expectedMeasurements() : 0;
    }
    unsigned measurementsQueued() const override { return m_pIo->measurementsQueued(); }
    bool nextMeasurement(std::string& text) override { return m_pIo->nextMeasurement(text); }
    bool nextMeasurement(double& value) override { return m_pIo->nextMeasurement(value); }
    bool nextMeasurement(unsigned char* out, unsigned& length) override
    {
        return m_pIo->nextMeasurement(out, length);
    }
    bool nextMeasurement(double& value, unsigned char* out, unsigned& length) override
    {
        return m_pIo->nextMeasurement(value, out, length);
    }
    bool nextTimestamp(std::string& text) override { return m_pIo->nextTimestamp(text); }
    unsigned rawMeasurements(unsigned char** data, unsigned count) override
    {
        return m_pIo->rawMeasurements(data, count);
    }
    void resetReadCursor() override { m_pIo->resetReadCursor(); }
    unsigned runNumber() const override { return m_pIo->readingRunNumber(); }
    unsigned configurationNumber() const override { return m_pIo->readingConfigurationNumber(); }
    void restartMeasurements() override { m_pIo->restartMeasurements(0); }
    void clearMeasurements() override { m_pIo->clearMeasurements(); }
    unsigned latestTriggerRun() const override { return m_pIo->latestTriggerRun(); }
    TriggerRun::STATE triggerRunState(unsigned run) const override { return m_pIo->triggerRunState(run); }
    bool hasConfigurationReading() const override { return m_pIo->hasConfigurationReading(); }
    RemoteFormattedReading::BINARY_SCALING reconfigureMeasurements(unsigned source, RemotePorts::DATA_FORMAT format,
                                                                   bool swapped) override
    {
        return m_pIo->reconfigureMeasurements(source, format, swapped);
    }
    void formatPrimaryMeasurementFor4470(std::string& text) override { m_pIo->formatPrimaryMeasurementFor4470(text); }
    void formatSecondaryMeasurementFor4470(std::string& text) override
    {
        m_pIo->formatSecondaryMeasurementFor4470(text);
    }
    unsigned measurementItemSize() const override { return m_pIo->measurementItemSize(); }
    uint64_t unusedMemory() const override { return m_pIo->unusedMemory(); }
    bool isTriggerTooFast() const override { return m_pIo->isTriggerTooFast(); }
    short setupSyncMode(unsigned char bytesPerReading, bool ascii) override
    {
        TriggerSetupOperation* pTrigger = TriggerSetupOperation::instance();
        return pTrigger != nullptr ? pTrigger->setupSyncMode(bytesPerReading, ascii) : MR_FAILED;
    }
    short activateSyncMode(bool active) override
    {
        TriggerSetupOperation* pTrigger = TriggerSetupOperation::instance();
        return pTrigger != nullptr ? pTrigger->activateSyncMode(active) : MR_FAILED;
    }

private:
    IoManager* m_pIo;
};

unsigned itemBytes(RemotePorts::DATA_FORMAT format)
{
    switch (format) {
    case RemotePorts::FORMAT_PACKED_16: return 2;
    case RemotePorts::FORMAT_PACKED_32:
    case RemotePorts::FORMAT_REAL_32: return 4;
    case RemotePorts::FORMAT_REAL_64: return 8;
    default: return 0;
    }
}

// One binary item of the format, appended to out.
void appendItem(std::vector<unsigned char>& out, RemotePorts::DATA_FORMAT format, double value,
                RemoteFormattedReading::BINARY_SCALING const& scaling)
{
    const double scale = scaling.binaryScale;
    const bool swapped = scaling.littleEndian;
    auto append = [&out](auto const& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); };
    switch (format) {
    case RemotePorts::FORMAT_PACKED_16: append(QueryResponse::to16Bit(value, scale, swapped)); break;
    case RemotePorts::FORMAT_PACKED_32: append(QueryResponse::to32Bit(value, scale, swapped)); break;
    case RemotePorts::FORMAT_REAL_32: append(QueryResponse::toSReal(value, scale, swapped)); break;
    case RemotePorts::FORMAT_REAL_64: append(QueryResponse::toDReal(value, scale, swapped)); break;
    default: break;
    }
}

void sendBlockHeader(unsigned bytes)
{
    Uprintf_no_newline("#%u%u", Ublock_digits(bytes), bytes);
}

} // namespace

RemoteMeasurement::RemoteMeasurement(RemoteManager* pManager, RemotePortsView* pPortsView)
    : m_pManager(pManager)
    , m_pPortsView(pPortsView)
{
}

RemoteMeasurement::~RemoteMeasurement() = default;

void RemoteMeasurement::initialize()
{
    if (m_pSource == nullptr && IoManager::m_pInstance != nullptr) {
        m_pIoSource = std::make_unique<IoReadingSource>(IoManager::m_pInstance);
        m_pSource = m_pIoSource.get();
    }
}

unsigned RemoteMeasurement::expectedMeasurements() const
{
    return m_pSource != nullptr ? m_pSource->expectedMeasurements() : 0;
}

RemotePorts::DATA_FORMAT RemoteMeasurement::dataFormat() const
{
    return m_pPortsView != nullptr ? m_pPortsView->dataFormat() : RemotePorts::FORMAT_ASCII;
}

bool RemoteMeasurement::isDataOrderSwapped() const
{
    return m_pPortsView != nullptr && m_pPortsView->dataOrder() == RemotePorts::ORDER_SWAPPED;
}

// Binary items are always the primary readings: the scale is the one the
// next items of the port's format will be sent with. A function change
// reaches the readings a turn of the model's loop after its command has
// completed: the scale waits for the changes asked before it.
double RemoteMeasurement::measurementScaleFactor()
{
    const RemotePorts::DATA_FORMAT format = dataFormat();
    if (format == RemotePorts::FORMAT_ASCII || m_pSource == nullptr)
        return 1.0;
    if (m_pManager != nullptr)
        m_pManager->waitOnOperationCompletion();
    reconfigure(1, format);
    return m_scaling.binaryScale;
}

void RemoteMeasurement::reconfigure(unsigned source, RemotePorts::DATA_FORMAT format)
{
    if (m_pSource != nullptr) {
        m_scaling = m_pSource->reconfigureMeasurements(source, format, isDataOrderSwapped());
        m_scalingFormat = format;
    }
}

bool RemoteMeasurement::initiateTrigger(RemoteTriggerAction::REMOTE_TRIGGER kind)
{
    const short result = m_pManager->checkAndWaitOnAction(new RemoteTriggerAction(kind, expectedMeasurements()));
    if (result < 0 || kind == RemoteTriggerAction::ABORT)
        cancelTriggerInitiation();
    else
        setMeasurementsPending();
    // A device clear that came as the command began found no measurement
    // pending to end, yet ended the command: its measurement ends here. The
    // clear resets the parser before it looks for one, so either it sees this
    // measurement pending or this sees the command cancelled.
    if (m_isPending && Ucommand_cancelled())
        notifyMeasurementAborted();
    return result >= 0;
}

short RemoteMeasurement::executeGroupTrigger()
{
    // The inguard's run, whether a fetch has taken its readings yet or not.
    const bool isInitiated = m_pSource != nullptr
                             && m_pSource->triggerRunState(m_pSource->latestTriggerRun()) != TriggerRun::ENDED;
    if (!isInitiated)
        return MR_TRIGGER_IGNORED;
    const short result = m_pManager->checkAndWaitOnAction(
        new RemoteTriggerAction(RemoteTriggerAction::GROUP_EXECUTE_TRIGGER, expectedMeasurements()));
    if (result < 0)
        return MR_TRIGGER_IGNORED;
    countCommandTrigger();
    return 0;
}

void RemoteMeasurement::setMeasurementsPending()
{
    m_isPending = true;
    m_isAborted = false;
    m_isFetched = false;
    m_commandTriggers = 0;
    if (m_pSource != nullptr) {
        m_configuration = m_pSource->configurationNumber();
        m_triggerRun = m_pSource->latestTriggerRun();
    }
}

bool RemoteMeasurement::isRunOpen() const
{
    return m_pSource != nullptr && m_pSource->triggerRunState(m_triggerRun) == TriggerRun::OPEN;
}

// A configuration changed since the measurement began: the readings it holds
// were taken under one no longer in force, and those it awaits never come.
// It ends as after an abort, its readings dropped.
void RemoteMeasurement::endIfReconfigured()
{
    if ((!m_isPending && !m_isFetched) || m_pSource->configurationNumber() == m_configuration)
        return;
    m_isPending = false;
    m_pSource->restartMeasurements();
    m_configuration = m_pSource->configurationNumber();
}

bool RemoteMeasurement::notifyMeasurementAborted()
{
    if (!isAwaited())
        return false;
    m_isAborted = true;
    RemoteManager::notifyActionComplete(short(RemoteManager::MR_MEASUREMENT_ABORTED));
    RemoteManager::notifyReadingStored();
    emit m_pManager->abortMeasurement();
    return true;
}

// Runs on the thread that carries out the clear. The held reading belongs to
// the run dropped here: the talk handler lets it go at its next call. An arm's
// set still being taken ends with it, so that none of its readings reaches
// the next read.
void RemoteMeasurement::clearUnqueriedOutput()
{
    if (m_pSource != nullptr && RemoteStatus::instance().emulationLanguage() == REMLANG_3458)
        m_pSource->clearMeasurements();
}

void RemoteMeasurement::endIfLeftRemote()
{
    if (!RemoteStatus::instance().isRemote())
        notifyMeasurementAborted();
}

void RemoteMeasurement::endPendingRun()
{
    if (m_isPending)
        initiateTrigger(RemoteTriggerAction::ABORT);
}

void RemoteMeasurement::abort()
{
    endPendingRun();
    if (m_pSource != nullptr) {
        m_scaling = m_pSource->reconfigureMeasurements(1, RemotePorts::FORMAT_ASCII, false);
        m_scalingFormat = RemotePorts::FORMAT_ASCII;
    }
}

short RemoteMeasurement::fetchMeasurementsAsynchronously(unsigned source)
{
    if (m_pSource == nullptr)
        return MR_DATA_STALE;
    m_isFetching = true;
    const auto fetched = qScopeGuard([this] { m_isFetching = false; });
    const unsigned expected = expectedMeasurements();
    const RemotePorts::DATA_FORMAT format = dataFormat();
    reconfigure(source, format);
    endIfReconfigured();

    // The count and the run are read after the ticket is taken: readings
    // completed, or the run ended, in between end the wait at once. A run
    // that ended early (a change, an abort, a reading lost on the link)
    // answers with the readings it has.
    for (;;) {
        const unsigned ticket = RemoteManager::resultTicket();
        if (!m_isPending || m_isAborted || !isRunOpen() || m_pSource->measurementsQueued() >= expected)
            break;
        if (RemoteHelpers::variantToErrorCode(RemoteManager::waitforResult(ticket)) < 0)
            return MR_ABORTED;
    }
    if (m_isAborted)
        return MR_ABORTED;

    short result = 0;
    if (source == 1 && format != RemotePorts::FORMAT_ASCII && m_scaling.directBinaryTransfer) {
        result = sendRawBlock(expected);
    } else {
        Ustart_response();
        if (source == 5) {
            result = sendAsciiList(expected, true, AT_COUNT);
        } else if (source == 1 && format != RemotePorts::FORMAT_ASCII) {
            sendBlockHeader(expected * itemBytes(format));
            result = sendBinaryItems(expected);
        } else {
            result = sendAsciiList(expected, false, AT_COUNT);
        }
        Uend_response();
    }
    m_pSource->resetReadCursor();
    m_isFetched = true;
    return result;
}

short RemoteMeasurement::fetchMeasurementsImmediately(unsigned count)
{
    if (m_isAborted || m_pSource == nullptr) {
        m_isPending = false;
        return MR_ABORTED;
    }
    const RemotePorts::DATA_FORMAT format = dataFormat();
    reconfigure(1, format);
    if (format != RemotePorts::FORMAT_ASCII && m_scaling.directBinaryTransfer) {
        sendRawBlock(count);
    } else {
        Ustart_response();
        if (format == RemotePorts::FORMAT_ASCII) {
            sendAsciiList(count, false, AT_FIRST_MISSING);
        } else {
            const unsigned available = std::min(m_pSource->measurementsQueued(), count);
            sendBlockHeader(available * itemBytes(format));
            sendBinaryItems(available);
        }
        Uend_response();
    }
    m_isPending = false;
    return 0;
}

// A fetch answers as many items as its run was to take, a reading missing
// and every one after it as the not-a-number text, so that a controller that
// reads a fixed count stays in step; FNOW? ends its list at the first.
short RemoteMeasurement::sendAsciiList(unsigned count, bool timestamps, LIST_END end)
{
    std::string batch;
    short result = 0;
    std::string text;
    for (unsigned i = 0; i < count; ++i) {
        const bool isDelivered = result == 0
                                 && (timestamps ? m_pSource->nextTimestamp(text) : m_pSource->nextMeasurement(text));
        if (!batch.empty())
            batch += ',';
        batch += isDelivered ? text : std::string(NOT_A_NUMBER_TEXT);
        if (batch.size() >= BATCH_BYTES) {
            Uprintfast_comma(batch.c_str());
            batch.clear();
        }
        if (!isDelivered) {
            result = MR_DATA_STALE;
            if (end == AT_FIRST_MISSING)
                break;
        }
    }
    if (!batch.empty())
        Uprintfast_comma(batch.c_str());
    return result;
}

short RemoteMeasurement::sendBinaryItems(unsigned count)
{
    const RemotePorts::DATA_FORMAT format = dataFormat();
    std::vector<unsigned char> batch;
    batch.reserve(std::min<std::size_t>(std::size_t(count) * itemBytes(format), BATCH_BYTES + 8));
    short result = 0;
    // The header announced `count` items: a reading missing, and every one
    // after it, goes as the not-a-number item, so that a controller reading
    // the whole block is not left waiting for bytes that never come.
    for (unsigned i = 0; i < count; ++i) {
        unsigned char item[8];
        unsigned length = 0;
        if (result == 0 && m_pSource->nextMeasurement(item, length)) {
            batch.insert(batch.end(), item, item + length);
        } else {
            appendItem(batch, format, MeasurementStatus::scpiNan(), m_scaling);
            result = MR_DATA_STALE;
        }
        if (batch.size() >= BATCH_BYTES) {
            Uprint_raw(batch.data(), unsigned(batch.size()));
            batch.clear();
        }
    }
    if (!batch.empty())
        Uprint_raw(batch.data(), unsigned(batch.size()));
    return result;
}

short RemoteMeasurement::sendRawBlock(unsigned count)
{
    unsigned char* data = nullptr;
    const unsigned bytes = m_pSource->rawMeasurements(&data, count);
    Ubblock_binary_response(data, bytes);
    return bytes < count * itemBytes(dataFormat()) ? MR_DATA_STALE : 0;
}

template <typename Take>
bool RemoteMeasurement::nextStoredReading(Take take)
{
    RemoteManager::beginReadingWait();
    const auto registered = qScopeGuard([] { RemoteManager::endReadingWait(); });
    for (;;) {
        const unsigned ticket = RemoteManager::readingTicket();
        // After an abort nothing more goes out, even a reading still queued.
        if (m_isAborted)
            return false;
        if (take())
            return true;
        RemoteManager::waitForReading(ticket);
    }
}

double RemoteMeasurement::synchronousReading()
{
    double value = MeasurementStatus::scpiNan();
    if (m_pSource == nullptr || !nextStoredReading([&] { return m_pSource->nextMeasurement(value); }))
        return MeasurementStatus::scpiNan();
    return value;
}

void RemoteMeasurement::waitFor4470Measurements(bool isInternallyTriggered)
{
    // The ticket is taken before the check: readings completed in between
    // end the wait at once, and readings already stored are not awaited.
    const unsigned ticket = RemoteManager::resultTicket();
    const bool isAwaited = m_isPending && m_pSource != nullptr
                           && m_pSource->measurementsQueued() < expectedMeasurements();
    // A function or range change drops the last reading: the query right
    // after it answers the first reading taken under it, not "no reading".
    const bool isFirstAwaited = isInternallyTriggered && m_pSource != nullptr && !m_pSource->hasConfigurationReading();
    if ((!m_isAborted && (isAwaited || RemoteManager::isMeasuring())) || isFirstAwaited)
        RemoteManager::waitforResult(ticket);
    m_isPending = false;
}

short RemoteMeasurement::fetchPrimaryMeasurementFor4470(std::string& text, bool isInternallyTriggered)
{
    waitFor4470Measurements(isInternallyTriggered);
    if (m_pSource != nullptr)
        m_pSource->formatPrimaryMeasurementFor4470(text);
    return 0;
}

short RemoteMeasurement::fetchSecondaryMeasurementFor4470(std::string& text, bool isInternallyTriggered)
{
    waitFor4470Measurements(isInternallyTriggered);
    if (m_pSource != nullptr)
        m_pSource->formatSecondaryMeasurementFor4470(text);
    return 0;
}

short RemoteMeasurement::executeGroupTriggerFor4470()
{
    if (m_isPending)
        cancelTriggerInitiation();
    // The reading queue starts afresh, so that a reading query right after
    // the trigger awaits the reading it takes instead of answering the last.
    if (m_pSource != nullptr)
        m_pSource->restartMeasurements();
    return initiateTrigger(RemoteTriggerAction::GROUP_EXECUTE_TRIGGER) ? 0 : short(MR_TRIGGER_IGNORED);
}

short RemoteMeasurement::fetchGroupExecuteMeasurementfor4470(std::string& text,
                                                              RemoteTriggerAction::REMOTE_TRIGGER trigger)
{
    const bool isGroupExecuteTrigger = trigger == RemoteTriggerAction::GROUP_EXECUTE_TRIGGER;
    const short result = isGroupExecuteTrigger ? executeGroupTriggerFor4470() : 0;
    fetchPrimaryMeasurementFor4470(text, !isGroupExecuteTrigger);
    return result;
}

unsigned RemoteMeasurement::measurementItemSize() const
{
    return m_pSource != nullptr ? m_pSource->measurementItemSize() : 0;
}

unsigned RemoteMeasurement::measurementsQueued() const
{
    return m_pSource != nullptr ? m_pSource->measurementsQueued() : 0;
}

uint64_t RemoteMeasurement::unusedMemory() const
{
    return m_pSource != nullptr ? m_pSource->unusedMemory() : 0;
}

void RemoteMeasurement::resetReadCursor()
{
    if (m_pSource != nullptr)
        m_pSource->resetReadCursor();
}

bool RemoteMeasurement::triggerTooFastState() const
{
    return m_pSource != nullptr && m_pSource->isTriggerTooFast();
}

short RemoteMeasurement::fetchMeasurementsSynchronously(unsigned source)
{
    if (m_pSource == nullptr)
        return MR_DATA_STALE;
    const RemotePorts::DATA_FORMAT format = dataFormat();
    reconfigure(source, format);
    const bool ascii = format == RemotePorts::FORMAT_ASCII;
    activateSyncMode(setupSyncMode(format) >= 0);

    short result = 0;
    const unsigned expected = expectedMeasurements();
    if (expected == 0) {
        result = MR_DATA_STALE;
    } else if (!initiateRead()) {
        result = MR_TRIGGER_DEADLOCK;
    } else {
        for (unsigned i = 0; i < expected; ++i) {
            std::string text;
            unsigned char item[8];
            unsigned length = 0;
            const bool isTaken = ascii ? nextStoredReading([&] { return m_pSource->nextMeasurement(text); })
                                       : nextStoredReading([&] { return m_pSource->nextMeasurement(item, length); });
            if (!isTaken) {
                result = MR_ABORTED;
                continue;
            }
            const bool isSent = m_pDirectSend != nullptr
                                && (ascii ? m_pDirectSend->sendAscii(text + RemoteStatus::instance().eol())
                                          : m_pDirectSend->sendPacked(item, length));
            if (!isSent) {
                result = MR_DATA_STALE;
                break;
            }
            result = 0;
        }
    }
    activateSyncMode(false);
    m_isPending = false;
    return result;
}

// The synchronous output sends whole items: one byte per reading is ASCII.
short RemoteMeasurement::setupSyncMode(RemotePorts::DATA_FORMAT format)
{
    if (m_pSource == nullptr)
        return MR_FAILED;
    const unsigned bytes = itemBytes(format);
    return bytes == 0 ? m_pSource->setupSyncMode(1, true) : m_pSource->setupSyncMode((unsigned char)bytes, false);
}

short RemoteMeasurement::activateSyncMode(bool active)
{
    return m_pSource != nullptr ? m_pSource->activateSyncMode(active) : MR_FAILED;
}

bool RemoteMeasurement::fetchMeasurementsFor3458(bool send)
{
    if (m_pSource == nullptr)
        return false;
    const RemotePorts::DATA_FORMAT format = dataFormat();
    // A function, range or trigger change dropped the run: what was held of
    // it is stale.
    if (const unsigned run = m_pSource->runNumber(); run != m_run) {
        m_run = run;
        m_isHeld = false;
        m_readingsRemaining = 0;
    }
    if (!m_isHeld) {
        // The run may have begun under another format, when a talk addressing
        // found no reading yet: the reading is taken in the format in force.
        if (m_readingsRemaining == 0 || m_scalingFormat != format)
            reconfigure(1, format);
        if (m_readingsRemaining == 0)
            m_readingsRemaining = expectedMeasurements();
        double value = MeasurementStatus::scpiNan();
        m_isHeld = m_pSource->nextMeasurement(value, m_heldItem, m_heldItemLength);
        m_heldReading = MeasurementStatus::to3458Double(value);
    }
    if (!m_isHeld || !send)
        return false;
    if (m_readingsRemaining > 0)
        --m_readingsRemaining;
    const bool isLast = m_readingsRemaining == 0;
    // The END setting: 0 OFF, 1 ON (last reading), 2 ALWAYS (ASCII: each).
    const unsigned char end = m_pPortsView != nullptr ? m_pPortsView->gpibEoi() : 0;
    bool withEnd = false;
    if (format == RemotePorts::FORMAT_ASCII) {
        withEnd = end == 2 || (end == 1 && isLast);
        char text[32];
        const int length = std::snprintf(text, sizeof text, "%.9E\r\n", m_heldReading);
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        withEnd ? Uprint_eoi(bytes, unsigned(length)) : Uprint_raw(bytes, unsigned(length));
    } else {
        withEnd = end != 0 && isLast;
        // The item goes over the scale of the reading's own range, the one the
        // scale query reports for it; a reading held across a format change
        // goes over the scale the new format reports.
        std::vector<unsigned char> item(m_heldItem, m_heldItem + m_heldItemLength);
        if (m_scalingFormat != format) {
            reconfigure(1, format);
            item.clear();
            appendItem(item, format, m_heldReading, m_scaling);
        }
        withEnd ? Uprint_eoi(item.data(), unsigned(item.size())) : Uprint_raw(item.data(), unsigned(item.size()));
    }
    m_isHeld = false;
    return isLast;
}

} // namespace Kestrune
