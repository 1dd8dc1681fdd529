/*
 * Hands stored readings, the latest values and the statistics back to callers as numbers, text or
 * binary items. The public methods take the queue's mutex, except where they read only the store's
 * count or leave the locking to another public method. The private helpers expect it to be held
 * already, because a std::mutex cannot be locked twice by one thread. Consuming reads end in the
 * popMeasurement that takes a field, which moves the store's cursor on, and the formatter then
 * renders the value. The formatter is shared state: reconfigureMeasurements chooses its source,
 * resolution and scale, and later reads depend on that choice.
 */
#include "queue/MeasurementQueue.h"

namespace Kestrune {

namespace {

std::string noReadingText()
{
    return MeasurementStatus(MeasurementStatus::scpiNan()).translateToRemoteString();
}

} // namespace

bool MeasurementQueue::nextPrimaryMeasurement(double& value)
{
    Lock lock(m_mutex);
    return popMeasurement(PRIMARY_FIELD, value, nullptr);
}

bool MeasurementQueue::nextSecondaryMeasurement(double& value)
{
    Lock lock(m_mutex);
    return popMeasurement(SECONDARY_FIELD, value, nullptr);
}

bool MeasurementQueue::nextPrimaryMeasurementWithTimestamp(double& value, double& seconds)
{
    Lock lock(m_mutex);
    // The byte position divided by the item size is the index of the next record: position 36 with
    // 12-byte items is record 3, which is skipped if the configuration starts at record 5. An item
    // size of zero is tested first, since it would divide by zero.
    while (m_store.itemSize() != 0 && m_store.readPosition() / m_store.itemSize() < m_gate.firstRecord()) {
        // A failed take ends the skipping, otherwise an exhausted store would keep the loop
        // running with the mutex held.
        if (!m_store.take(PRIMARY_FIELD))
            break;
    }
    return popMeasurement(PRIMARY_FIELD, value, &seconds);
}

bool MeasurementQueue::nextSecondaryMeasurementWithTimestamp(double& value, double& seconds)
{
    Lock lock(m_mutex);
    return popMeasurement(SECONDARY_FIELD, value, &seconds);
}

bool MeasurementQueue::nextMeasurement(double& value)
{
    Lock lock(m_mutex);
    return popMeasurement(m_remoteFormatter.source(), value);
}

bool MeasurementQueue::nextMeasurement(std::string& text)
{
    Lock lock(m_mutex);
    double value = 0.0;
    // Starts as the current row and is replaced only by a reading record's own row, so a reading
    // held from another range is still formatted for the range it was taken on.
    uint8_t row = m_remoteFormatter.primaryIndex();
    const unsigned source = m_remoteFormatter.source();
    // The range test comes before the cast and the pop, so an unknown source yields the no-reading
    // text without consuming a record.
    const bool isRead = source >= PRIMARY_FIELD && source <= TIMESTAMP_FIELD
        && popMeasurement(READING_FIELD(source), value, nullptr, &row);
    text = isRead ? m_remoteFormatter.toNR3(value, row) : noReadingText();
    return isRead;
}

bool MeasurementQueue::nextMeasurement(uint8_t* out, unsigned& length)
{
    // No lock here: the overload called below takes the mutex itself.
    double value = 0.0;
    return nextMeasurement(value, out, length);
}

bool MeasurementQueue::nextMeasurement(double& value, uint8_t* out, unsigned& length)
{
    Lock lock(m_mutex);
    // Set before anything can fail, so on false the caller sees a length of zero and an untouched
    // buffer.
    length = 0;
    uint8_t row = m_remoteFormatter.primaryIndex();
    const unsigned source = m_remoteFormatter.source();
    if (source < PRIMARY_FIELD || source > TIMESTAMP_FIELD) {
        value = MeasurementStatus::scpiNan();
        return false;
    }
    if (!popMeasurement(READING_FIELD(source), value, nullptr, &row))
        return false;
    m_remoteFormatter.toBinary(value, row, out, length);
    return true;
}

bool MeasurementQueue::nextTimestamp(std::string& text)
{
    Lock lock(m_mutex);
    double seconds = 0.0;
    // The pop must precede the resolution below, because decoding the time stamp is what updates
    // m_timestampExponent.
    if (!popMeasurement(TIMESTAMP_FIELD, seconds, nullptr)) {
        text = noReadingText();
        return false;
    }
    // A time stamp shows the places its exponent counts in.
    if (MeasurementStatus::isNotInfinite(seconds) && seconds > 0.0)
        m_remoteFormatter.setResolution(Resolution(uint8_t(8 - m_timestampExponent), NumericUnit::NO_PREFIX));
    text = m_remoteFormatter.toNR3(seconds);
    return true;
}

unsigned MeasurementQueue::rawMeasurements(uint8_t** data, unsigned count)
{
    Lock lock(m_mutex);
    // The count is in items and the store works in bytes: 10 items of 4 bytes ask for 40. The item
    // size is the one last set by reconfigureMeasurements.
    return m_store.takeBytes(data, count * m_remoteFormatter.binaryScaling().binaryItemSize);
}

RemoteFormattedReading::BINARY_SCALING MeasurementQueue::reconfigureMeasurements(
    unsigned source, RemotePorts::DATA_FORMAT format, bool littleEndian)
{
    Lock lock(m_mutex);
    m_remoteFormatter.setResolutionFromSource(source);
    m_remoteFormatter.setBinaryScalingFromFormat(format, littleEndian);
    // Items go over the scale of the range their reading was taken on: the
    // scale reported is that of the last reading the configuration in force
    // took, once there is one, and until then the one its first reading
    // will go over.
    const bool isOfConfiguration = m_store.storedCount() > m_gate.firstRecord();
    if (source == PRIMARY_FIELD) {
        // A last value that is not an ordinary number has no usable scale, so it falls back to the
        // configuration's scale as well.
        if (isOfConfiguration && MeasurementStatus::isNotInfinite(m_lastPrimary.value))
            m_remoteFormatter.scaleItemsFor(m_lastPrimary.value, m_lastPrimary.rangeIndex);
        else
            m_remoteFormatter.scaleItemsOfConfiguration();
    }
    return m_remoteFormatter.binaryScaling();
}

void MeasurementQueue::resetReadCursor()
{
    Lock lock(m_mutex);
    m_store.rewind();
}

double MeasurementQueue::scaleFactor() const
{
    Lock lock(m_mutex);
    return m_remoteFormatter.savedBinaryScale();
}

void MeasurementQueue::formatPrimaryMeasurementFor4470(std::string& text)
{
    Lock lock(m_mutex);
    format4470(m_lastPrimary, PRIMARY_FIELD, text);
}

void MeasurementQueue::formatSecondaryMeasurementFor4470(std::string& text)
{
    Lock lock(m_mutex);
    format4470(m_lastSecondary, SECONDARY_FIELD, text);
}

double MeasurementQueue::blockData(unsigned index) const
{
    Lock lock(m_mutex);
    return MeasurementStatus::to4470Double(index < m_block.size() ? m_block[index] : MeasurementStatus::scpiNan());
}

void MeasurementQueue::blockData(std::string& text, unsigned index)
{
    Lock lock(m_mutex);
    const double value = index < m_block.size() ? m_block[index] : MeasurementStatus::scpiNan();
    // The value goes in unconverted, since format4470 does the 4470 conversion itself. An index
    // past the block gives the no-reading value.
    format4470({value, m_remoteFormatter.primaryRowFor(value)}, PRIMARY_FIELD, text);
}

void MeasurementQueue::statisticsMeanAsString(std::string& text)
{
    Lock lock(m_mutex);
    formatStatistic(m_statistics.dataSet(false).mean, text);
}

void MeasurementQueue::statisticsMaximumAsString(std::string& text)
{
    Lock lock(m_mutex);
    formatStatistic(m_statistics.dataSet(false).maximum, text);
}

void MeasurementQueue::statisticsMinimumAsString(std::string& text)
{
    Lock lock(m_mutex);
    formatStatistic(m_statistics.dataSet(false).minimum, text);
}

void MeasurementQueue::statisticsStandardDeviationAsString(std::string& text, bool asPpm)
{
    Lock lock(m_mutex);
    formatStatistic(m_statistics.dataSet(asPpm).standardDeviation, text);
}

void MeasurementQueue::statisticsSpanAsString(std::string& text)
{
    Lock lock(m_mutex);
    const StatisticsCalculation::STATISTICS_SUMMARY summary = m_statistics.dataSet(false);
    // Checked before subtracting, since two equal no-reading values could otherwise give a
    // plausible span of 0.
    const bool isOrdinary =
        MeasurementStatus::isNotInfinite(summary.maximum) && MeasurementStatus::isNotInfinite(summary.minimum);
    formatStatistic(isOrdinary ? summary.maximum - summary.minimum : MeasurementStatus::scpiNan(), text);
}

unsigned MeasurementQueue::numberOfMeasurements() const
{
    return m_store.storedCount();
}

uint64_t MeasurementQueue::usedMemoryInBytes() const
{
    Lock lock(m_mutex);
    return uint64_t(m_store.storedCount()) * m_store.itemSize();
}

uint64_t MeasurementQueue::unusedMemory() const
{
    const uint64_t used = usedMemoryInBytes();
    // Clamped at zero, because the unsigned subtraction would wrap to a huge number.
    return used >= m_store.capacity() ? 0 : m_store.capacity() - used;
}

bool MeasurementQueue::popMeasurement(unsigned source, double& value)
{
    if (source < PRIMARY_FIELD || source > TIMESTAMP_FIELD) {
        value = MeasurementStatus::scpiNan();
        return false;
    }
    return popMeasurement(READING_FIELD(source), value, nullptr);
}

bool MeasurementQueue::popMeasurement(READING_FIELD field, double& value, double* pSeconds, uint8_t* pPrimaryRow)
{
    // Both outputs get the no-reading value first, so a failed take needs no further cleanup.
    value = MeasurementStatus::scpiNan();
    if (pSeconds)
        *pSeconds = MeasurementStatus::scpiNan();
    uint8_t const* record = m_store.take(field);
    if (!record)
        return false;
    const RECORD_TYPE type = m_store.recordType();
    if (pPrimaryRow && records::isReadingRecord(type))
        *pPrimaryRow = records::readFields(record, type).primary.rangeIndex;
    // Decoding a time stamp also records its exponent, which nextTimestamp needs for its number of
    // places.
    auto seconds = [&] {
        const uint32_t word = records::readTimestampWord(record, type);
        m_timestampExponent = records::timestampExponent(word);
        return records::timestampToSeconds(word);
    };
    value = field == TIMESTAMP_FIELD ? seconds()
                                     : records::readValue(record, type, field, m_remoteFormatter.savedBinaryScale());
    // A record without a time stamp still counts as read: the result is true and the seconds keep
    // the no-reading value.
    if (pSeconds && records::hasField(type, TIMESTAMP_FIELD))
        *pSeconds = seconds();
    return true;
}

void MeasurementQueue::format4470(SINGLE_MEASUREMENT const& reading, unsigned source, std::string& text)
{
    const double emulated = MeasurementStatus::to4470Double(reading.value);
    // An overload is written in scientific form and returns early, leaving the formatter's
    // resolution as it was.
    if (MeasurementStatus::is4470Overload(emulated)) {
        text = QueryResponse::toScientific(emulated);
        return;
    }
    m_remoteFormatter.setResolutionFromSource(source);
    text = m_remoteFormatter.toNR3(emulated, reading.rangeIndex);
}

void MeasurementQueue::formatStatistic(double value, std::string& text)
{
    m_remoteFormatter.setResolutionFromSource(PRIMARY_FIELD);
    text = m_remoteFormatter.toNR3(value, m_remoteFormatter.primaryRowFor(value));
}

} // namespace Kestrune
