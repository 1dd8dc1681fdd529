#include "queue/MeasurementQueue.h"

#include "Clock.h"
#include "Errors.h"
#include "IoManager.h"
#include "ViewHooks.h"
#include "measurement/AcMeasurement.h"
#include "measurement/AdjustMeasurement.h"
#include "measurement/CounterMeasurement.h"
#include "measurement/DcMeasurement.h"
#include "measurement/PrtMeasurement.h"
#include "measurement/RfPowerMeasurement.h"
#include "measurement/ShuntMeasurement.h"
#include "measurement/ThermocoupleMeasurement.h"
#include "primary/ranges/DevorizeRanges.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <utility>

namespace Kestrune {

namespace {

constexpr short ERROR_MEMORY_FULL = -31765;

const SINGLE_MEASUREMENT NO_READING = {MeasurementStatus::scpiNan(), 0};

template <typename Code>
struct CODE_MAPPING
{
    int from;
    Code to;
};

template <typename Code, std::size_t N>
Code mapCode(CODE_MAPPING<Code> const (&table)[N], int from)
{
    for (CODE_MAPPING<Code> const& row : table)
        if (row.from == from)
            return row.to;
    return Code(0);
}

const CODE_MAPPING<Measurement::UNIT_TYPE> s_unitTypes[] = {
    {NumericUnit::HERTZ, Measurement::HERTZ},
    {NumericUnit::VOLTS_PEAK_TO_PEAK, Measurement::VOLTS_PEAK_TO_PEAK},
    {NumericUnit::VOLTS_RMS, Measurement::VOLTS_RMS},
    {NumericUnit::WATTS, Measurement::WATTS},
    {NumericUnit::DBM, Measurement::DBM},
    {NumericUnit::DBUV, Measurement::DBUV},
    {NumericUnit::CELSIUS, Measurement::CELSIUS},
    {NumericUnit::FAHRENHEIT, Measurement::FAHRENHEIT},
    {NumericUnit::KELVIN, Measurement::KELVIN},
    {NumericUnit::SECONDS, Measurement::SECONDS},
};

// By the AC settings' secondary type; peak to peak (3) adds its method.
const CODE_MAPPING<Measurement::SECONDARY_METHOD> s_secondaryMethods[] = {
    {1, Measurement::FREQUENCY},
    {2, Measurement::PERIOD},
    {4, Measurement::CREST_FACTOR},
    {5, Measurement::POSITIVE_PEAK},
    {6, Measurement::NEGATIVE_PEAK},
    {7, Measurement::RMS},
    {8, Measurement::POWER_UNCERTAINTY},
};
constexpr int PEAK_TO_PEAK_TYPE = 3;
constexpr int LAST_PEAK_TO_PEAK_METHOD = 4;

// By the inputs operation's input selection; 3 and 4 show a ratio.
const CODE_MAPPING<Measurement::SCAN_METHOD> s_scanMethods[] = {
    {2, Measurement::DIFFERENCE},
    {3, Measurement::RATIO},
    {4, Measurement::RELATIVE_DIFFERENCE},
};

SINGLE_MEASUREMENT scpiField(double value, uint8_t rangeIndex)
{
    return {MeasurementStatus::toScpiDouble(value), rangeIndex};
}

// A range chosen in place of another: of another unit (another function) or
// another row, not reached by auto-ranging.
bool isAnotherChosenRange(DevorizeRanges const* pBefore, DevorizeRanges const* pAfter)
{
    if (pBefore == nullptr || pAfter == nullptr || pAfter->isInguardAutoRangingActive()
        || pAfter->isDevorizeAutoRangingActive())
        return false;
    return pBefore->unit().type() != pAfter->unit().type() || pBefore->devorizeIndex() != pAfter->devorizeIndex();
}

} // namespace

MeasurementQueue::MeasurementQueue(unsigned capacity)
    : m_remoteFormatter(&m_math)
    , m_lastPrimary(NO_READING)
    , m_lastSecondary(NO_READING)
    , m_store(capacity)
{
    m_block.reserve(BLOCK_CAPACITY);
    m_statistics.reset();
}

// A run still being stored ends as any run does, so its readings are kept.
MeasurementQueue::~MeasurementQueue()
{
    Lock lock(m_mutex);
    closeStorage();
}

void MeasurementQueue::initialize()
{
    {
        Lock lock(m_mutex);
        MathCalculation* pMath = &m_math;
        m_processors[FunctionManager::FN_DCV] = std::make_unique<DcvMeasurement>(pMath);
        m_processors[FunctionManager::FN_DCI] = std::make_unique<DciMeasurement>(pMath);
        m_processors[FunctionManager::FN_ACV] = std::make_unique<AcvMeasurement>(pMath);
        m_processors[FunctionManager::FN_ACI] = std::make_unique<AciMeasurement>(pMath);
        m_processors[FunctionManager::FN_OHMS] = std::make_unique<OhmsMeasurement>(pMath);
        m_processors[FunctionManager::FN_CAPACITANCE] = std::make_unique<CapacitanceMeasurement>(pMath);
        m_processors[FunctionManager::FN_COUNTER] = std::make_unique<CounterMeasurement>(pMath);
        m_processors[FunctionManager::FN_RF_POWER] = std::make_unique<RfPowerMeasurement>(pMath);
        m_processors[FunctionManager::FN_PRT] = std::make_unique<PrtMeasurement>(pMath);
        m_processors[FunctionManager::FN_THERMOCOUPLE] = std::make_unique<ThermocoupleMeasurement>(pMath);
        m_processors[FunctionManager::FN_DCI_SHUNT] = std::make_unique<DciShuntMeasurement>(pMath);
        m_processors[FunctionManager::FN_ACI_SHUNT] = std::make_unique<AciShuntMeasurement>(pMath);
        m_processors[FunctionManager::FN_ADJUST] = std::make_unique<AdjustMeasurement>(pMath);
        prepareStorage();
    }
    reset();
}

void MeasurementQueue::push(double value)
{
    Lock lock(m_mutex);
    m_remoteFormatter.setDirectBinaryTransfer(false);
    pushMessage(value, MESSAGE_PARTS(), false);
}

void MeasurementQueue::push(InGuardMessage::TIMESTAMPED_MEASUREMENT const& message)
{
    Lock lock(m_mutex);
    m_remoteFormatter.setDirectBinaryTransfer(false);
    MESSAGE_PARTS parts;
    parts.isTimestamped = true;
    parts.timestampWord = message.timeOffset;
    pushMessage(message, parts, false);
}

void MeasurementQueue::push(InGuardMessage::EXTENDED_MEASUREMENT const& message)
{
    Lock lock(m_mutex);
    MESSAGE_PARTS parts;
    parts.isTimestamped = m_timestampMode == TIMESTAMPED;
    parts.timestampWord = message.timeOffset;
    pushMessage(message, parts, true);
}

void MeasurementQueue::push(InGuardMessage::SCAN_MEASUREMENT const& message)
{
    Lock lock(m_mutex);
    if (!isAdmitted() || !m_pActiveProcessor)
        return;
    DevorizeRanges const* pPrimary = m_remoteFormatter.primaryRanges();
    if (pPrimary && pPrimary->rangeCount() > 1)
        m_remoteFormatter.setPrimaryDisplayRangeFromInguardIndex(
            std::max(message.firstRangeIndex, message.secondRangeIndex));
    MESSAGE_PARTS parts;
    parts.isScan = true;
    parts.isTimestamped = m_timestampMode == TIMESTAMPED;
    parts.timestampWord = message.timeOffset;
    parts.front = message.firstReading;
    parts.rear = message.secondReading;
    pushMessage(message, parts, false);
}

void MeasurementQueue::push(InGuardMessage::EXTENDED_SCAN_MEASUREMENT const& message)
{
    Lock lock(m_mutex);
    if (!isAdmitted() || !m_pActiveProcessor)
        return;
    m_remoteFormatter.setPrimaryDisplayRangeFromInguardIndex(
        std::max(message.firstRangeIndex, message.secondRangeIndex));
    MESSAGE_PARTS parts;
    parts.isScan = true;
    parts.isTimestamped = m_timestampMode == TIMESTAMPED;
    parts.timestampWord = message.timeOffset;
    parts.front = message.values[0];
    parts.rear = message.values[1];
    pushMessage(message, parts, true);
}

void MeasurementQueue::push(uint8_t const* data, unsigned bytes, uint16_t itemSize)
{
    const bool isTimestamped = m_timestampMode == TIMESTAMPED;
    if (itemSize == 2)
        pushItems(data, bytes, isTimestamped ? TIMESTAMPED_BULK_16 : BULK_16);
    else
        pushItems(data, bytes, isTimestamped ? TIMESTAMPED_BULK_32 : BULK_32);
}

void MeasurementQueue::push(uint8_t const* data, unsigned bytes, uint16_t itemSize, uint16_t count)
{
    // An AC item is count values and four further bytes; a block of any
    // other shape would be read back out of step.
    const RECORD_TYPE type = itemSize == 2 ? BULK_AC_16 : BULK_AC_32;
    if (unsigned(count) * itemSize + 4 != records::itemSize(type)) {
        qDebug() << "MeasurementQueue: AC block refused, item size" << itemSize << "count" << count;
        return;
    }
    pushItems(data, bytes, type);
}

// The one way in for readings and raw items alike; a reading also needs the
// function's processor (raw items have none).
bool MeasurementQueue::isAdmitted() const
{
    return m_gate.admits();
}

bool MeasurementQueue::admitsReadings() const
{
    Lock lock(m_mutex);
    return isAdmitted();
}

template <typename Message>
void MeasurementQueue::pushMessage(Message const& message, MESSAGE_PARTS const& parts, bool hasSecondaryAlways)
{
    if (!isAdmitted() || !m_pActiveProcessor)
        return;
    // Raw items of an earlier acquisition cannot share a run with readings:
    // the new run starts before the processor and math see the reading.
    if (!m_store.accepts(SINGLE))
        startRunOfAnotherType();
    const MeasurementData data = m_pActiveProcessor->processMeasurement(message);
    if (!m_math.addToQueue())
        return;
    storeReading(data, parts, hasSecondaryAlways);
}

void MeasurementQueue::pushItems(uint8_t const* data, unsigned bytes, RECORD_TYPE type)
{
    Lock lock(m_mutex);
    if (!isAdmitted())
        return;
    m_remoteFormatter.setDirectBinaryTransfer(true);
    if (bytes == 0)
        return;
    if (!m_store.accepts(type))
        startRunOfAnotherType();
    // The record file keeps a run's items beyond what memory holds.
    const unsigned itemSize = records::itemSize(type);
    writeToStorage(data, bytes - bytes % itemSize, type, bytes / itemSize);
    if (m_store.isFull())
        return;
    noteStoreResult(m_store.appendItems(type, data, bytes));
    m_hasChanged = true;
    checkThreshold();
}

void MeasurementQueue::storeReading(MeasurementData const& data, MESSAGE_PARTS const& parts, bool hasSecondaryAlways)
{
    const bool hasSecondary = hasSecondaryAlways || data.values[MeasurementData::SECONDARY].isSet();
    const RECORD_TYPE type = records::readingRecordType(hasSecondary, parts.isScan, parts.isTimestamped);

    const double primary = data.values[MeasurementData::PRIMARY].value();
    const uint8_t primaryIndex = m_remoteFormatter.primaryRowFor(primary);
    m_lastPrimary = scpiField(primary, primaryIndex);
    if (hasSecondary)
        m_lastSecondary = scpiField(data.values[MeasurementData::SECONDARY].value(), m_remoteFormatter.secondaryIndex());

    RECORD_FIELDS fields;
    fields.primary = m_lastPrimary;
    if (hasSecondary)
        fields.secondary = m_lastSecondary;
    if (parts.isScan) {
        fields.front = scpiField(parts.front, primaryIndex);
        fields.rear = scpiField(parts.rear, primaryIndex);
    }
    fields.timestampWord = parts.timestampWord;
    noteStoreResult(m_store.append(type, fields));
    writeReadingToStorage(type, fields);
    measurementComplete();
}

// Readings and raw items never share a run; what the old run still held
// unread is lost, and reported like an overflow.
void MeasurementQueue::startRunOfAnotherType()
{
    if (m_store.hasUnread())
        postError(ERROR_MEMORY_FULL);
    restartRun(m_timestampMode);
}

void MeasurementQueue::noteStoreResult(RecordStore::APPEND_RESULT result)
{
    if (result == RecordStore::BECAME_FULL)
        postError(ERROR_MEMORY_FULL);
}

void MeasurementQueue::measurementComplete()
{
    const double value = m_lastPrimary.value;
    m_hasChanged = true;
    if (m_isStatisticsEnabled && !m_store.isFull())
        m_statistics.addMeasurement(value);
    testLimits(value);
    reportQuestionable(m_isOverRange, MeasurementStatus::isOverRange(value), OVER_RANGE);
    reportQuestionable(m_isUnderRange,
        MeasurementStatus::isUnderRange(value) || MeasurementStatus::isMeasurementError(value),
        UNDER_RANGE_OR_MEASUREMENT_ERROR);
    checkThreshold();
    if (m_emulationMode != EMULATION_4470)
        return;
    if (m_blockSize != 0 && m_block.size() < m_blockSize) {
        m_block.push_back(value);
        if (m_block.size() == m_blockSize)
            ViewHooks::notifyOperationalCondition(BLOCK_FULL, true);
    }
    reportExtremes();
}

void MeasurementQueue::testLimits(double value)
{
    if (m_isCheckLower && value < m_lowerLimit && !m_isLowerTripped) {
        m_isLowerTripped = true;
        ViewHooks::notifyOperationalCondition(LOWER_LIMIT_TRIPPED, true);
        if (IoManager* pIoManager = IoManager::instance())
            emit pIoManager->signalLowerLimitTripped();
    }
    if (m_isCheckUpper && value > m_upperLimit && !m_isUpperTripped) {
        m_isUpperTripped = true;
        ViewHooks::notifyOperationalCondition(UPPER_LIMIT_TRIPPED, true);
        if (IoManager* pIoManager = IoManager::instance())
            emit pIoManager->signalUpperLimitTripped();
    }
}

void MeasurementQueue::reportQuestionable(bool& reported, bool now, int event)
{
    if (reported == now)
        return;
    reported = now;
    ViewHooks::notifyQuestionableCondition(CONDITION_REGISTER_EVENTS(event), now);
}

void MeasurementQueue::reportExtremes()
{
    if (m_statistics.isNewMaximum() != m_isNewMaximum) {
        m_isNewMaximum = m_statistics.isNewMaximum();
        ViewHooks::notifyOperationalCondition(NEW_MAXIMUM, m_isNewMaximum);
    }
    if (m_statistics.isNewMinimum() != m_isNewMinimum) {
        m_isNewMinimum = m_statistics.isNewMinimum();
        ViewHooks::notifyOperationalCondition(NEW_MINIMUM, m_isNewMinimum);
    }
}

// A full store counts as having reached any count, so a reader waiting for
// readings that can no longer be stored is still woken.
void MeasurementQueue::checkThreshold()
{
    ViewHooks::notifyReadingStored();
    if (m_countThreshold == 0)
        return;
    if (m_store.storedCount() < m_countThreshold && !m_store.isFull())
        return;
    m_triggerRun.complete();
    ViewHooks::notifyMeasurementsComplete();
    m_countThreshold = m_defaultThreshold;
}

void MeasurementQueue::leaveFunction()
{
    Lock lock(m_mutex);
    m_gate.leaveFunction();
    restartRun(m_timestampMode);
}

void MeasurementQueue::setPrimaryFunction(FunctionManager::FUNCTION function)
{
    Lock lock(m_mutex);
    m_gate.enterFunction();
    const bool isKnown = function >= 0 && std::size_t(function) < m_processors.size();
    Measurement* pProcessor = isKnown ? m_processors[std::size_t(function)].get() : nullptr;
    m_isCheckLower = false;
    m_isCheckUpper = false;
    if (pProcessor == m_pActiveProcessor)
        return;
    m_pActiveProcessor = pProcessor;
    startConfiguration();
    m_lastPrimary = NO_READING;
    m_lastSecondary = NO_READING;
}

void MeasurementQueue::confirmRange(uint8_t inguardIndex)
{
    Lock lock(m_mutex);
    DevorizeRanges const* pPrimary = m_remoteFormatter.primaryRanges();
    // The inguard measures on another range chosen from here: the
    // configuration starts here, not where the range was chosen (the inguard
    // measured on the range before until now). Auto-ranging keeps it.
    const bool isAutoRanging = pPrimary != nullptr && pPrimary->isInguardAutoRangingActive();
    if (m_gate.confirm(inguardIndex) && !isAutoRanging)
        startConfiguration();
    // Ranges that follow the value (the counter's frequency and period) take
    // no range of the inguard, which names one of the counter's input; nor
    // does a shunt's current, whose range is the shunt's own.
    if (pPrimary == nullptr || pPrimary->rangeCount() <= 1 || pPrimary->isDevorizeAutoRangingActive()
        || (m_pActiveProcessor != nullptr && !m_pActiveProcessor->isShownOnInguardRange()))
        return;
    // A report of the inguard's own range while the readings come from
    // elsewhere (the RF power sensor) names no range of these.
    if (pPrimary->inguardIndexToDevorizeIndex(inguardIndex) >= pPrimary->rangeCount())
        return;
    const uint8_t before = m_remoteFormatter.primaryIndex();
    m_remoteFormatter.setPrimaryDisplayRangeFromInguardIndex(inguardIndex);
    dropLastReadingsOfRowBefore(before);
}

void MeasurementQueue::dropLastReadingsOfRowBefore(uint8_t primaryIndexBefore)
{
    if (m_remoteFormatter.primaryIndex() == primaryIndexBefore)
        return;
    m_lastPrimary = NO_READING;
    m_lastSecondary = NO_READING;
    m_hasChanged = true;
}

void MeasurementQueue::setPrimaryUnitType(NumericUnit::UNIT_TYPE unitType)
{
    Lock lock(m_mutex);
    if (m_pActiveProcessor)
        m_pActiveProcessor->setPrimaryUnitType(mapCode(s_unitTypes, unitType));
}

void MeasurementQueue::setSecondaryType(int secondaryType, int peakToPeakMethod)
{
    Lock lock(m_mutex);
    if (!m_pActiveProcessor)
        return;
    Measurement::SECONDARY_METHOD method = mapCode(s_secondaryMethods, secondaryType);
    if (secondaryType == PEAK_TO_PEAK_TYPE && peakToPeakMethod >= 0 && peakToPeakMethod <= LAST_PEAK_TO_PEAK_METHOD)
        method = Measurement::SECONDARY_METHOD(Measurement::PEAK_TO_PEAK + peakToPeakMethod);
    m_pActiveProcessor->setSecondaryMethod(method);
}

void MeasurementQueue::setTerminals(int inputType)
{
    const Measurement::SCAN_METHOD method = mapCode(s_scanMethods, inputType);
    Lock lock(m_mutex);
    if (m_pActiveProcessor)
        m_pActiveProcessor->setScanMethod(method);
    m_remoteFormatter.setScanRatio(method == Measurement::RATIO || method == Measurement::RELATIVE_DIFFERENCE);
}

void MeasurementQueue::setRfPowerReference(bool isRelative, double level)
{
    Lock lock(m_mutex);
    if (!m_pActiveProcessor)
        return;
    m_pActiveProcessor->setRelative(isRelative);
    m_pActiveProcessor->setReferenceLevel(level);
}

void MeasurementQueue::setShuntData(ShuntData const& shunt)
{
    Lock lock(m_mutex);
    if (m_pActiveProcessor)
        m_pActiveProcessor->setShuntData(shunt);
}

void MeasurementQueue::setShuntCorrections(bool isCorrecting)
{
    Lock lock(m_mutex);
    if (m_pActiveProcessor)
        m_pActiveProcessor->setShuntCorrections(isCorrecting);
}

void MeasurementQueue::setThermocoupleType(uint8_t type)
{
    Lock lock(m_mutex);
    if (m_pActiveProcessor)
        m_pActiveProcessor->setThermocoupleType(type);
}

void MeasurementQueue::setProbeResistance(double resistance)
{
    Lock lock(m_mutex);
    if (m_pActiveProcessor)
        m_pActiveProcessor->setProbeResistance(resistance);
}

template <typename Setter>
void MeasurementQueue::withCallerMutex(std::mutex& callerMutex, Setter setter)
{
    std::scoped_lock lock(m_mutex, callerMutex);
    setter();
}

// Statistics or charts mixing readings of another math or another chosen
// range would mean nothing (a maximum of the 1 kV range beside nulled
// readings): each of these changes starts another configuration.
// Auto-ranging, and the same range handed over again, keep it.
// The 3458A sends the readings it holds as they come to a read: those taken
// under the math before would bring back an offset MATH OFF ended, so a math
// change drops them, as a function, range or trigger change does.
void MeasurementQueue::startMathConfiguration()
{
    if (m_emulationMode == EMULATION_3458)
        restartRun(m_timestampMode);
    else
        startConfiguration();
}

void MeasurementQueue::setMathActivation(bool isActive, std::mutex& callerMutex)
{
    withCallerMutex(callerMutex, [&] {
        m_math.setMathActivated(isActive);
        startMathConfiguration();
    });
}

void MeasurementQueue::setMathScaling(double m, double c, double z, bool isNormalized, std::mutex& callerMutex)
{
    withCallerMutex(callerMutex, [&] {
        m_math.setScaling(m, c, z, isNormalized);
        startMathConfiguration();
    });
}

void MeasurementQueue::setMathUnits(
    bool isUsingUnits, MathCalculation::REFERENCE_TYPE reference, std::mutex& callerMutex)
{
    withCallerMutex(callerMutex, [&] {
        m_math.setUnitConversionActivated(isUsingUnits);
        m_math.setReferenceType(reference);
        startMathConfiguration();
    });
}

void MeasurementQueue::setMathAveraging(MathCalculation::AVERAGING_TYPE type, unsigned count, std::mutex& callerMutex)
{
    withCallerMutex(callerMutex, [&] {
        m_math.setAveraging(type, count);
        startMathConfiguration();
    });
}

void MeasurementQueue::setPrimaryDisplayRange(DevorizeRanges* pRanges, std::mutex& callerMutex)
{
    withCallerMutex(callerMutex,
        [&] { takeDisplayRanges(pRanges, [&] { m_remoteFormatter.setPrimaryDisplayRange(pRanges); }); });
}

void MeasurementQueue::setDisplayRanges(DevorizeRanges* pPrimary, DevorizeRanges* pSecondary, std::mutex& callerMutex)
{
    withCallerMutex(callerMutex,
        [&] { takeDisplayRanges(pPrimary, [&] { m_remoteFormatter.setDisplayRanges(pPrimary, pSecondary); }); });
}

// A range chosen comes before the inguard's confirmation, which then finds it
// in place: another configuration starts now (and again at the confirmation).
template <typename Handover>
void MeasurementQueue::takeDisplayRanges(DevorizeRanges const* pPrimary, Handover handover)
{
    const bool isAnother = isAnotherChosenRange(m_remoteFormatter.primaryDisplayRange(), pPrimary);
    const uint8_t before = m_remoteFormatter.primaryIndex();
    handover();
    if (isAnother)
        startConfiguration();
    dropLastReadingsOfRowBefore(before);
}

void MeasurementQueue::reset()
{
    Lock lock(m_mutex);
    restartRun(NOT_TIMESTAMPED);
}

void MeasurementQueue::restart(unsigned count)
{
    Lock lock(m_mutex);
    m_countThreshold = count != 0 ? count : m_defaultThreshold;
    if (m_countThreshold != 0)
        m_triggerRun.open();
    restartRun(m_timestampMode);
}

void MeasurementQueue::endTriggerRun()
{
    if (m_triggerRun.end())
        ViewHooks::notifyTriggerRunEnded();
}

void MeasurementQueue::supersedeConfiguration()
{
    Lock lock(m_mutex);
    m_gate.awaitInguard();
    if (m_emulationMode == EMULATION_3458)
        restartRun(m_timestampMode);
}

void MeasurementQueue::startConfiguration()
{
    ++m_configurationNumber;
    m_statistics.reset();
    m_gate.start(m_store.storedCount());
    m_hasReset = true;
}

void MeasurementQueue::restartRun(TIMESTAMP_MODE mode)
{
    ++m_runNumber;
    ViewHooks::notifyOperationalCondition(MEASUREMENT_COMPLETE, false);
    closeStorage();
    openStorage();
    m_store.reset();
    m_math.reset();
    startConfiguration();
    m_lastPrimary = NO_READING;
    m_lastSecondary = NO_READING;
    m_timestampMode = mode;
    m_startTime = 0;
    m_isNewMinimum = false;
    m_isNewMaximum = false;
    m_isLowerTripped = false;
    m_isUpperTripped = false;
    m_hasChanged = true;
}

void MeasurementQueue::setTimestampMode(TIMESTAMP_MODE mode)
{
    Lock lock(m_mutex);
    m_timestampMode = mode;
}

MeasurementQueue::TIMESTAMP_MODE MeasurementQueue::timestampMode() const
{
    Lock lock(m_mutex);
    return m_timestampMode;
}

void MeasurementQueue::timestampAndSetScale(double scale)
{
    Lock lock(m_mutex);
    m_remoteFormatter.setScalingFactor(scale);
    restartRun(m_timestampMode);
    m_startTime = Quarl::Clock::system().now().toMSecsSinceEpoch();
}

int64_t MeasurementQueue::startTime() const
{
    Lock lock(m_mutex);
    return m_startTime;
}

void MeasurementQueue::setEmulationMode(EMULATION_MODE mode)
{
    Lock lock(m_mutex);
    m_emulationMode = mode;
    // A count a remote reader waits for stays; only an idle threshold follows
    // the mode (the change of control can arrive after the reader's trigger).
    const bool isCountPending = m_countThreshold != m_defaultThreshold;
    m_defaultThreshold = mode == NATIVE_EMULATION ? 0 : 1;
    if (!isCountPending)
        m_countThreshold = m_defaultThreshold;
}

void MeasurementQueue::enableStatistics(bool isEnabled)
{
    Lock lock(m_mutex);
    if (isEnabled == m_isStatisticsEnabled)
        return;
    m_isStatisticsEnabled = isEnabled;
    m_statistics.reset();
    if (isEnabled)
        restartRun(m_timestampMode);
}

bool MeasurementQueue::setBlockSize(unsigned size)
{
    if (size > BLOCK_CAPACITY)
        return false;
    Lock lock(m_mutex);
    m_blockSize = size;
    m_block.clear();
    ViewHooks::notifyOperationalCondition(BLOCK_FULL, false);
    return true;
}

unsigned MeasurementQueue::blockSize() const
{
    Lock lock(m_mutex);
    return m_blockSize;
}

void MeasurementQueue::setCheckLowerLimit(bool isChecked)
{
    Lock lock(m_mutex);
    m_isCheckLower = isChecked;
}

void MeasurementQueue::setCheckUpperLimit(bool isChecked)
{
    Lock lock(m_mutex);
    m_isCheckUpper = isChecked;
}

void MeasurementQueue::setPrimaryLowerLimit(double limit)
{
    Lock lock(m_mutex);
    m_lowerLimit = limit;
}

void MeasurementQueue::setPrimaryUpperLimit(double limit)
{
    Lock lock(m_mutex);
    m_upperLimit = limit;
}

void MeasurementQueue::clearLimitsAlarm()
{
    Lock lock(m_mutex);
    m_isLowerTripped = false;
    m_isUpperTripped = false;
    ViewHooks::notifyOperationalCondition(LOWER_LIMIT_TRIPPED, false);
    ViewHooks::notifyOperationalCondition(UPPER_LIMIT_TRIPPED, false);
}

StatisticsCalculation::STATISTICS_SUMMARY MeasurementQueue::getStatsSummary(bool isPpm) const
{
    Lock lock(m_mutex);
    return m_statistics.dataSet(isPpm);
}

void MeasurementQueue::resetStatisticsMinimum()
{
    Lock lock(m_mutex);
    m_statistics.resetMinimum();
}

void MeasurementQueue::resetStatisticsMaximum()
{
    Lock lock(m_mutex);
    m_statistics.resetMaximum();
}

void MeasurementQueue::resetStatisticsSpan()
{
    Lock lock(m_mutex);
    m_statistics.resetMinimum();
    m_statistics.resetMaximum();
}

bool MeasurementQueue::hasChanged()
{
    return m_hasChanged.exchange(false);
}

bool MeasurementQueue::hasReset()
{
    Lock lock(m_mutex);
    return std::exchange(m_hasReset, false);
}

SINGLE_MEASUREMENT MeasurementQueue::primaryMeasurement() const
{
    Lock lock(m_mutex);
    return m_lastPrimary;
}

bool MeasurementQueue::hasConfigurationReading() const
{
    Lock lock(m_mutex);
    return isAdmitted() && m_store.storedCount() > m_gate.firstRecord()
           && !MeasurementStatus::isScpiNan(m_lastPrimary.value);
}

SINGLE_MEASUREMENT MeasurementQueue::secondaryMeasurement() const
{
    Lock lock(m_mutex);
    return m_lastSecondary;
}

RECORD_TYPE MeasurementQueue::recordType() const
{
    Lock lock(m_mutex);
    return m_store.recordType();
}

unsigned MeasurementQueue::measurementItemSize() const
{
    Lock lock(m_mutex);
    return m_store.itemSize();
}

} // namespace Kestrune
