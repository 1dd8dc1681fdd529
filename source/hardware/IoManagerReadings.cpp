// The readings interface: the remote views, the analyze charts and the memory
// setup read the measurement queue through these, from any thread; the queue's
// own mutex keeps them apart from the reader.
#include "IoManager.h"
#include "ThreadHandOver.h"

#include "queue/MeasurementQueue.h"

namespace Kestrune {

namespace {

// What a forwarder answers before the I/O thread has made the queue.
template <typename Result, typename Call>
Result withQueue(QSharedPointer<MeasurementQueue> const& pQueue, Result fallback, Call call)
{
    // Without a queue the call is not made, so whatever a caller passed by reference keeps its old
    // content. Result is deduced from the fallback alone and the queue's answer is converted to
    // it, so the fallback's type matters as much as its value.
    return pQueue ? call(*pQueue) : fallback;
}

// For calls without an answer. Overload resolution picks it by its two arguments instead of three;
// a caller is not told when the call was dropped for want of a queue.
template <typename Call>
void withQueue(QSharedPointer<MeasurementQueue> const& pQueue, Call call)
{
    if (pQueue)
        call(*pQueue);
}

} // namespace

bool IoManager::nextMeasurement(std::string& text)
{
    return withQueue(m_pQueue, false, [&](MeasurementQueue& q) { return q.nextMeasurement(text); });
}

bool IoManager::nextMeasurement(double& value)
{
    return withQueue(m_pQueue, false, [&](MeasurementQueue& q) { return q.nextMeasurement(value); });
}

// Buffer and length go on to the queue as given. Without a queue neither is touched, so the caller
// must test the answer before using them.
bool IoManager::nextMeasurement(unsigned char* out, unsigned& length)
{
    return withQueue(m_pQueue, false, [&](MeasurementQueue& q) { return q.nextMeasurement(out, length); });
}

bool IoManager::nextMeasurement(double& value, unsigned char* out, unsigned& length)
{
    return withQueue(m_pQueue, false, [&](MeasurementQueue& q) { return q.nextMeasurement(value, out, length); });
}

bool IoManager::nextTimestamp(std::string& text)
{
    return withQueue(m_pQueue, false, [&](MeasurementQueue& q) { return q.nextTimestamp(text); });
}

bool IoManager::nextPrimaryMeasurement(double& value)
{
    return withQueue(m_pQueue, false, [&](MeasurementQueue& q) { return q.nextPrimaryMeasurement(value); });
}

bool IoManager::nextSecondaryMeasurement(double& value)
{
    return withQueue(m_pQueue, false, [&](MeasurementQueue& q) { return q.nextSecondaryMeasurement(value); });
}

bool IoManager::nextPrimaryMeasurementWithTimestamp(double& value, double& seconds)
{
    return withQueue(m_pQueue, false,
        [&](MeasurementQueue& q) { return q.nextPrimaryMeasurementWithTimestamp(value, seconds); });
}

bool IoManager::nextSecondaryMeasurementWithTimestamp(double& value, double& seconds)
{
    return withQueue(m_pQueue, false,
        [&](MeasurementQueue& q) { return q.nextSecondaryMeasurementWithTimestamp(value, seconds); });
}

// Without a queue the answer is zero and data is left as it was, so the caller must go by the
// returned count.
unsigned IoManager::rawMeasurements(unsigned char** data, unsigned count)
{
    return withQueue(m_pQueue, 0u, [&](MeasurementQueue& q) { return q.rawMeasurements(data, count); });
}

// Can be const although the call gets a non-const queue: the constness of a shared pointer does
// not carry over to the object it points to.
unsigned IoManager::readingRunNumber() const
{
    return withQueue(m_pQueue, 0u, [](MeasurementQueue& q) { return q.runNumber(); });
}

unsigned IoManager::readingConfigurationNumber() const
{
    return withQueue(m_pQueue, 0u, [](MeasurementQueue& q) { return q.configurationNumber(); });
}

unsigned IoManager::latestTriggerRun() const
{
    return withQueue(m_pQueue, 0u, [](MeasurementQueue& q) { return q.triggerRun().latest(); });
}

TriggerRun::STATE IoManager::triggerRunState(unsigned run) const
{
    // With ENDED as the fallback, a caller that polls for the end of a run stops at once instead
    // of waiting on a queue that does not exist.
    return withQueue(m_pQueue, TriggerRun::ENDED, [run](MeasurementQueue& q) { return q.triggerRun().state(run); });
}

bool IoManager::hasConfigurationReading() const
{
    return withQueue(m_pQueue, false, [](MeasurementQueue& q) { return q.hasConfigurationReading(); });
}

double IoManager::lastPrimaryMeasurement() const
{
    // The fallback is a not-a-number value because 0.0 would pass for a real reading; blockData
    // does the same.
    return withQueue(m_pQueue, MeasurementStatus::scpiNan(),
                     [](MeasurementQueue& q) { return q.primaryMeasurement().value; });
}

void IoManager::resetReadCursor()
{
    withQueue(m_pQueue, [](MeasurementQueue& q) { q.resetReadCursor(); });
}

bool IoManager::hasReset()
{
    return withQueue(m_pQueue, false, [](MeasurementQueue& q) { return q.hasReset(); });
}

// Acts on the queue only and sends nothing to the inguard. The trigger relays restart the queue
// with the count they were given, clearMeasurements with 0.
void IoManager::restartMeasurements(unsigned count)
{
    withQueue(m_pQueue, [&](MeasurementQueue& q) { q.restart(count); });
}

void IoManager::clearMeasurements()
{
    // Done here at once, in the caller's thread, so that the caller does not meet old readings
    // while the posted call waits its turn. onClearMeasurements then restarts the queue again,
    // inside an update, and so drops what came in between.
    restartMeasurements(0);
    postCall(this, &IoManager::onClearMeasurements);
}

void IoManager::leaveFunction()
{
    withQueue(m_pQueue, [](MeasurementQueue& q) { q.leaveFunction(); });
}

bool IoManager::setBlockSize(unsigned size)
{
    // Without a queue the size is refused with false and not remembered, so it has to be set again
    // later.
    return withQueue(m_pQueue, false, [&](MeasurementQueue& q) { return q.setBlockSize(size); });
}

unsigned IoManager::blockSize() const
{
    return withQueue(m_pQueue, 0u, [](MeasurementQueue& q) { return q.blockSize(); });
}

double IoManager::blockData(unsigned index) const
{
    return withQueue(m_pQueue, MeasurementStatus::scpiNan(), [&](MeasurementQueue& q) { return q.blockData(index); });
}

void IoManager::blockData(std::string& text, unsigned index)
{
    withQueue(m_pQueue, [&](MeasurementQueue& q) { q.blockData(text, index); });
}

void IoManager::formatPrimaryMeasurementFor4470(std::string& text)
{
    withQueue(m_pQueue, [&](MeasurementQueue& q) { q.formatPrimaryMeasurementFor4470(text); });
}

void IoManager::formatSecondaryMeasurementFor4470(std::string& text)
{
    withQueue(m_pQueue, [&](MeasurementQueue& q) { q.formatSecondaryMeasurementFor4470(text); });
}

void IoManager::resetStatisticsMinimum()
{
    withQueue(m_pQueue, [](MeasurementQueue& q) { q.resetStatisticsMinimum(); });
}

void IoManager::resetStatisticsMaximum()
{
    withQueue(m_pQueue, [](MeasurementQueue& q) { q.resetStatisticsMaximum(); });
}

void IoManager::resetStatisticsSpan()
{
    withQueue(m_pQueue, [](MeasurementQueue& q) { q.resetStatisticsSpan(); });
}

StatisticsCalculation::STATISTICS_SUMMARY IoManager::getStatsSummary(bool inPpm) const
{
    // The braces value-initialise the summary, so no field of the fallback is left indeterminate.
    return withQueue(m_pQueue, StatisticsCalculation::STATISTICS_SUMMARY{},
        [&](MeasurementQueue& q) { return q.getStatsSummary(inPpm); });
}

void IoManager::statisticsMeanAsString(std::string& text)
{
    withQueue(m_pQueue, [&](MeasurementQueue& q) { q.statisticsMeanAsString(text); });
}

void IoManager::statisticsMaximumAsString(std::string& text)
{
    withQueue(m_pQueue, [&](MeasurementQueue& q) { q.statisticsMaximumAsString(text); });
}

void IoManager::statisticsMinimumAsString(std::string& text)
{
    withQueue(m_pQueue, [&](MeasurementQueue& q) { q.statisticsMinimumAsString(text); });
}

void IoManager::statisticsSpanAsString(std::string& text)
{
    withQueue(m_pQueue, [&](MeasurementQueue& q) { q.statisticsSpanAsString(text); });
}

void IoManager::statisticsStandardDeviationAsString(std::string& text, bool inPpm)
{
    withQueue(m_pQueue, [&](MeasurementQueue& q) { q.statisticsStandardDeviationAsString(text, inPpm); });
}

RemoteFormattedReading::BINARY_SCALING IoManager::reconfigureMeasurements(
    unsigned source, RemotePorts::DATA_FORMAT format, bool littleEndian)
{
    // The fallback hands back the byte order asked for and constants in the other fields. The
    // request itself is not kept for a queue made later.
    return withQueue(m_pQueue, RemoteFormattedReading::BINARY_SCALING{1.0, 0, false, littleEndian, {0, 0}},
        [&](MeasurementQueue& q) { return q.reconfigureMeasurements(source, format, littleEndian); });
}

unsigned IoManager::measurementItemSize() const
{
    return withQueue(m_pQueue, 0u, [](MeasurementQueue& q) { return q.measurementItemSize(); });
}

bool IoManager::areReadingsTimestamped() const
{
    return withQueue(m_pQueue, false,
        [](MeasurementQueue& q) { return q.timestampMode() == MeasurementQueue::TIMESTAMPED; });
}

uint64_t IoManager::unusedMemory() const
{
    // The cast makes Result 64 bits wide. With a plain 0u, as in storedRecords, an answer of
    // 4294967296 would be converted to 32 bits and read as 0. Before there is a queue the whole
    // capacity counts as unused.
    return withQueue(m_pQueue, uint64_t(RecordStore::CAPACITY), [](MeasurementQueue& q) { return q.unusedMemory(); });
}

uint64_t IoManager::freeSpace() const
{
    return withQueue(m_pQueue, uint64_t(0), [](MeasurementQueue& q) { return q.freeSpace(); });
}

unsigned IoManager::storedRecords() const
{
    return withQueue(m_pQueue, 0u, [](MeasurementQueue& q) { return q.storedRecords(); });
}

} // namespace Kestrune
