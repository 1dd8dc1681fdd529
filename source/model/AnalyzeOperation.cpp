/*
 * Feeds a chart and a statistics pane from the measurement queue on a timer tick. Each tick enters
 * onUpdateData: updateStats sends a summary when the pane is visible, and with charting on
 * readDataFromBuffer moves queued readings into m_chartModel, after which updateCharts signals the
 * view for the current chart type. m_readIndex keeps the position reached in the queue, and
 * m_rangeValue limits the vertical bounds, so updateUserInterface has to supply the range before
 * bounds can be set usefully. enableCharting has to come before start. The slots for chart, trend
 * and histogram settings use the public setters and so meet the same checks.
 */
#include "AnalyzeOperation.h"

#include "DisplayNumbers.h"
#include "FormattedReading.h"
#include "MeasurementIo.h"
#include "NumericUnit.h"
#include "PromptEvent.h"
#include "QueuedType.h"
#include "language/Language.h"
#include "primary/AcquisitionSettings.h"
#include "primary/PrimaryOperation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "setup/Capabilities.h"

#include <algorithm>
#include <cmath>

namespace Kestrune {

namespace {

// Indexed by CHART_TYPE, so the order must stay trend, histogram, harmonics. A type added after
// CHART_HARMONICS needs an entry here, and the limit in setChartType and convertToStringEnum has
// to move with it.
const INTERNATIONAL_STRING s_chartLabels[] = {STR_TREND, STR_HISTOGRAM, STR_FREQUENCY};

// Guards the setters of two-valued settings: a number cast to the enumeration, say 2, compiles but
// names neither state, and the setters answer it with MR_INV_PARAM.
template <class Enumeration>
bool isBinary(Enumeration value)
{
    return value == 0 || value == 1;
}

bool is6170A()
{
    // With no Capabilities object the answer is no, and onToggleChartTypeStatus then keeps
    // digitized data on the trend.
    Capabilities* pCapabilities = Capabilities::m_pInstance;
    return pCapabilities != nullptr && pCapabilities->is6170A();
}

// The chart and its setup list hold the vertical bounds in single precision,
// so a bound is checked against the range as they hold it: the range itself,
// typed as a refusal names it, is taken also where a float cannot hold it
// exactly (20.2 on the 10 V range), and is kept as the range.
bool isAtMost(double value, double limit)
{
    // As a float 20.2 becomes about 20.2000008, which is above the double 20.2; rounding both
    // sides makes them equal. NaN compares false, so it is refused.
    return float(value) <= float(limit);
}

} // namespace

// The chart model receives this while the object is still being built: m_ppmText is declared after
// it and does not exist yet when the model's constructor runs. The timer only gets its interval
// here; ticks begin with initialize.
AnalyzeOperation::AnalyzeOperation()
    : SecondaryOperation(FunctionManager::SUB_FN_ANALYZE)
    , m_pIoManager(MeasurementIo::ioManager())
    , m_chartModel(this)
    , m_ppmText(NumericUnit(NumericUnit::PPM, false).asPrefixedString())
{
    registerQueuedType<SettingsSummary>();
    m_updateTimer.setInterval(UPDATE_INTERVAL_MS);
}

AnalyzeOperation::~AnalyzeOperation() = default;

AnalyzeOperation* AnalyzeOperation::instance()
{
    return fromManager<AnalyzeOperation>(FunctionManager::SUB_FN_ANALYZE);
}

void AnalyzeOperation::initialize()
{
    SecondaryOperation::initialize();
    // The constructor may have run before there was a MeasurementIo, so a null pointer is looked
    // up once more.
    if (m_pIoManager == nullptr)
        m_pIoManager = MeasurementIo::ioManager();
    // The unique connection keeps a second call of initialize from running onUpdateData twice per
    // tick.
    connect(&m_updateTimer, &QTimer::timeout, this, &AnalyzeOperation::onUpdateData, Qt::UniqueConnection);
    m_updateTimer.start();
    remoteReset();
}

// Assigns the fields directly, so the setters' signals and redraws do not happen here. With the
// range at 0, fixVerticalRange leaves the bounds alone until updateUserInterface supplies a real
// one.
void AnalyzeOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    m_deviationMode = STDDEV_NORMAL;
    m_statisticsSettingsType = STATISTICS;
    m_chartType = CHART_TREND;
    m_elapsedTime = 0.0;
    m_rangeValue = 0.0;
    SecondaryOperation::setPowerCycleDefaults(enableAutoRanging);
}

PrimaryOperation* AnalyzeOperation::activeOperation() const
{
    return m_pFunctionManager != nullptr ? m_pFunctionManager->activePrimaryOperation() : nullptr;
}

bool AnalyzeOperation::isFunctionDigitize() const
{
    return m_pFunctionManager != nullptr && m_pFunctionManager->activePrimaryFunction() == FunctionManager::FN_DIGITIZE;
}

// Decides the sign of the lower bound: these functions start at 0. Without a function manager the
// answer is no, which gives the bipolar bound.
bool AnalyzeOperation::isAcFunction() const
{
    if (m_pFunctionManager == nullptr)
        return false;
    const FunctionManager::FUNCTION fn = m_pFunctionManager->activePrimaryFunction();
    return fn == FunctionManager::FN_ACV || fn == FunctionManager::FN_ACI || fn == FunctionManager::FN_ACI_SHUNT;
}

void AnalyzeOperation::setEnabled()
{
    SecondaryOperation::setEnabled();
    PrimaryOperation* pOperation = activeOperation();
    // Kept until the next setEnabled and read by currentApertureTime; null when no operation is
    // active.
    m_pAcquisitionSettings = pOperation != nullptr ? pOperation->acquisitionSettings() : nullptr;
    if (isFunctionDigitize()) {
        m_statisticsSettingsType = SETTINGS;
        // Digitizing starts on an empty chart; for the other functions this method leaves the
        // collected points in place.
        clearDataPoints();
    } else {
        m_statisticsSettingsType = STATISTICS;
    }
}

void AnalyzeOperation::setDisabled()
{
    // Goes through setChartType so that views hear of the return to the trend; that method redraws
    // only while isEnabled() holds and charting is on.
    setChartType(CHART_TREND);
    SecondaryOperation::setDisabled();
    if (m_pIoManager != nullptr)
        m_pIoManager->resetReadCursor();
    disableCharting();
    m_isStatisticsVisible = false;
}

// Takes over the range and unit of the active function and starts the chart again from the first
// reading. Without an operation or its ranges it returns early, and the previous range, unit and
// points stay.
void AnalyzeOperation::updateUserInterface()
{
    PrimaryOperation* pOperation = activeOperation();
    if (pOperation == nullptr)
        return;
    FormattedReading* pReading = pOperation->primaryReading();
    // The ranges of the primary reading come first; the operation's own tables serve only when it
    // has no such reading.
    DevorizeRanges* pRanges = pReading != nullptr ? pReading->ranges() : pOperation->rangingTables();
    if (pRanges == nullptr)
        return;
    m_rangeValue = pRanges->rangeUpperLimit();
    m_currentUnit = pRanges->unit().asPrefixedString();
    m_chartModel.setRangeValue(m_rangeValue);
    m_chartModel.setRanges(pRanges);
    m_elapsedTime = 0.0;
    m_readIndex = 0;
    m_chartModel.init();
    m_statisticsSettingsType = isFunctionDigitize() ? STATISTICS : SETTINGS;
}

// The signals carry string ids, not text, so sending the unchanged ids again lets receivers fetch
// them in the new language.
void AnalyzeOperation::refreshLanguageDependentText()
{
    emit statisticsSettingsChanged(convertToStringEnum(m_statisticsSettingsType));
    emit chartTypeChanged(convertToStringEnum(m_chartType));
}

void AnalyzeOperation::setChartType(CHART_TYPE type)
{
    // Only the three charts exist.
    if (unsigned(type) > CHART_HARMONICS || type == m_chartType)
        return;
    // Stored before the signals, so a directly connected slot that asks chartType() already gets
    // the new one.
    m_chartType = type;
    emit chartTypeChanged(convertToStringEnum(type));
    emit chartTypeSettingsChanged(type);
    if (isEnabled() && m_isChartingEnabled)
        updateCharts();
}

MRESULT AnalyzeOperation::setTrendModeType(TREND_MODE_TYPE mode)
{
    if (!isBinary(mode))
        return MR_INV_PARAM;
    m_trendMode = mode;
    emit trendModeEnumChanged(mode);
    return MR_OK;
}

MRESULT AnalyzeOperation::setTrendScaleType(TREND_SCALE_TYPE scale)
{
    if (!isBinary(scale))
        return MR_INV_PARAM;
    m_trendScale = scale;
    m_chartModel.updateTrendScaleType(scale == TREND_SCALE_AUTO);
    return MR_OK;
}

MRESULT AnalyzeOperation::setHistogramType(HISTOGRAM_BIN_TYPE type)
{
    if (!isBinary(type))
        return MR_INV_PARAM;
    m_histogramBinType = type;
    m_chartModel.getHistogramData().updateHistogramBinType(type == HISTOGRAM_BIN_AUTO);
    return MR_OK;
}

MRESULT AnalyzeOperation::setTrendSetupHorizontalSpanType(TREND_SETUP_HORIZONTAL_SPAN_TYPE type)
{
    if (!isBinary(type))
        return MR_INV_PARAM;
    // Comes before the timestamp check: asking for the axis already in use succeeds without a
    // prompt, even if time data has gone since.
    if (type == m_horizontalSpanType)
        return MR_OK;
    if (type == TREND_SETUP_HORIZONTAL_SPAN_TIME && !m_chartModel.isTimeScaleDataAvailable()) {
        PromptEvent::postPrompt(STR_TIMESTAMPS_NOT_AVAILABLE, 0);
        return MR_INV_PARAM;
    }
    m_horizontalSpanType = type;
    m_chartModel.updateHorizontalScaleType();
    updateCharts();
    return MR_OK;
}

MRESULT AnalyzeOperation::setVerticalMax(double value)
{
    // Written as a negated acceptance so that NaN, for which each comparison is false, is refused
    // too. The strict comparison with the minimum keeps the axis from collapsing to zero height.
    if (!(isAtMost(value, m_rangeValue) && value > m_chartModel.getVerticalMin()))
        return MR_INV_PARAM;
    // A bound accepted through float rounding, such as 20.2000008 on a range of 20.2, is brought
    // back to the range itself.
    m_chartModel.setVerticalMax(std::min(value, m_rangeValue));
    emit verticalMaxChanged();
    return MR_OK;
}

// The entries take what the chart spans now, within their own limits: data
// beyond the range would leave a value there that its entry refuses.
void AnalyzeOperation::fixVerticalRange()
{
    m_chartModel.autoOnceVerticalRange();
    const double lowest = verticalLowerBound();
    // std::clamp needs its lower limit not above its upper one; a range of 0 or NaN stops here.
    if (!(lowest < m_rangeValue))
        return;
    // On a DC range of 10, data from -12 to 8 gives -10 to 8. Data from 11 to 12 clamps to 10 and
    // 10, which is no span, so the full -10 to 10 is used instead.
    const double minimum = std::clamp(m_chartModel.getVerticalMin(), lowest, m_rangeValue);
    const double maximum = std::clamp(m_chartModel.getVerticalMax(), lowest, m_rangeValue);
    if (minimum < maximum)
        m_chartModel.setVerticalRange(minimum, maximum);
    else
        m_chartModel.setVerticalRange(lowest, m_rangeValue);
}

double AnalyzeOperation::verticalLowerBound() const
{
    return isAcFunction() ? 0.0 : -m_rangeValue;
}

MRESULT AnalyzeOperation::setVerticalMin(double value)
{
    // Mirror of setVerticalMax: the lower bound is compared as a float, the current maximum
    // strictly, and NaN is refused.
    if (!(isAtMost(verticalLowerBound(), value) && value < m_chartModel.getVerticalMax()))
        return MR_INV_PARAM;
    m_chartModel.setVerticalMin(std::max(value, verticalLowerBound()));
    emit verticalMinChanged();
    return MR_OK;
}

void AnalyzeOperation::setStatisticsVisibility(bool visible)
{
    // Sent before the flag changes, so a directly connected slot still reads the old
    // isStatisticsVisible(). The update below fills the pane at once instead of at the next tick.
    emit statisticsVisibilityChanged(visible);
    m_isStatisticsVisible = visible;
    updateStats();
}

void AnalyzeOperation::disableCharting()
{
    m_elapsedTime = 0.0;
    m_readIndex = 0;
    m_isChartingEnabled = false;
    m_chartModel.stop();
}

void AnalyzeOperation::start()
{
    if (m_isChartingEnabled)
        m_chartModel.start();
}

// Empties the chart but leaves charting switched on, unlike disableCharting, so the next tick goes
// on filling it.
void AnalyzeOperation::clearDataPoints()
{
    m_elapsedTime = 0.0;
    m_readIndex = 0;
    m_chartModel.reset();
}

void AnalyzeOperation::updateCharts()
{
    switch (m_chartType) {
    case CHART_TREND:
        emit updateGraph();
        break;
    case CHART_HISTOGRAM:
        emit updateHistogram();
        break;
    case CHART_HARMONICS:
        emit updateHarmonics();
        break;
    }
}

void AnalyzeOperation::onUpdateData()
{
    if (m_isStatisticsVisible)
        updateStats();
    // The flag is tested first: with charting off, no readings are taken from the queue. The
    // charts are redrawn only if the call reports a change.
    if (m_isChartingEnabled && readDataFromBuffer())
        updateCharts();
}

// The division truncates, so 100 appears only when the index has reached the count: 50000 of
// 120000 gives 41. An empty queue gives 0 rather than a division by zero.
unsigned AnalyzeOperation::bufferingPercent(unsigned readIndex, unsigned queued)
{
    // In 64 bits: the index times 100 leaves 32 bits past 42.9 million readings.
    return queued == 0 ? 0u : unsigned(uint64_t(readIndex) * 100u / queued);
}

void AnalyzeOperation::postBufferingPrompt(unsigned queued, unsigned pending) const
{
    // The last % has no digit after it, so arg() leaves it as a plain percent sign.
    const QString text = QStringLiteral("%1 (%2%)")
                             .arg(language::translateToString(STR_BUFFERING))
                             .arg(bufferingPercent(m_readIndex, queued));
    if (pending > PERSISTENT_PROMPT_BACKLOG)
        PromptEvent::postPrompt(text, 0);
    else
        PromptEvent::postSelfCancellingPrompt(text);
}

// Moves at most READINGS_PER_TICK readings and returns true when the chart needs drawing. With
// 120000 queued and none read, the first tick takes 50000 under a lasting prompt at 0%, the second
// takes 50000 under a self-cancelling prompt at 41%, and the third takes the last 20000 without
// one.
bool AnalyzeOperation::readDataFromBuffer()
{
    bool hasNewData = false;
    if (m_pIoManager == nullptr)
        return false;
    // Must come before the index is compared with the count: an old index of 500 against a
    // restarted queue of 20 would look finished. The result is true even with nothing queued, so
    // the emptied chart is drawn.
    if (m_pIoManager->hasReset()) {
        clearDataPoints();
        hasNewData = true;
    }
    const unsigned queued = m_pIoManager->measurementsQueued();
    if (m_readIndex >= queued)
        return hasNewData;
    // Cannot wrap below zero, since the check above returned for an index at or past the count.
    unsigned pending = queued - m_readIndex;
    if (pending > READINGS_PER_TICK) {
        postBufferingPrompt(queued, pending);
        pending = READINGS_PER_TICK;
    }
    const bool isTimestamped = m_pIoManager->areReadingsTimestamped();
    unsigned taken = 0;
    for (; taken < pending; ++taken) {
        double value = 0.0;
        double offset = 0.0;
        if (!m_pIoManager->nextPrimaryMeasurementWithTimestamp(value, offset))
            break;
        if (isTimestamped) {
            // Each offset is added to the running time: offsets of 0.5 and 0.5 give points at 0.5
            // and 1.0. The sum carries over from tick to tick until the points are cleared.
            m_elapsedTime += offset;
            m_chartModel.appendTimestamp(m_elapsedTime);
        }
        m_chartModel.appendPoint(value);
    }
    // Stopped early, the queue had no more of the configuration in force:
    // those up to the count were taken or left as readings taken before it.
    m_readIndex = taken < pending ? queued : m_readIndex + taken;
    // Done once after the whole batch rather than per reading. The automatic vertical range is
    // also kept up while the harmonics are shown.
    if (isChartHistogram())
        m_chartModel.calculateHistogram();
    else if (m_trendScale == TREND_SCALE_AUTO)
        fixVerticalRange();
    // Waits until the chart has caught up with the queue, so a waveform longer than one batch is
    // not transformed once for each part of it.
    if (isFunctionDigitize() && m_readIndex >= queued)
        m_chartModel.calculateHarmonics();
    return true;
}

// The magnitude selects the format and the sign is kept: 12.3456 gives 12.346, 1234.567 gives
// 1234.57 and 12345.67 gives 12345.7 before localizing. From 100000 on, and for NaN, which fails
// each comparison, the exponent form is used.
QString AnalyzeOperation::ppmDeviationText(double ppm, QString const& unit)
{
    const double magnitude = std::fabs(ppm);
    QString number;
    if (magnitude < 1000.0)
        number = QString::number(ppm, 'f', 3);
    else if (magnitude < 10000.0)
        number = QString::number(ppm, 'f', 2);
    else if (magnitude < 100000.0)
        number = QString::number(ppm, 'f', 1);
    else
        return DisplayNumbers::exponent(ppm, 3) + QLatin1Char(' ') + unit;
    return DisplayNumbers::localized(number) + QLatin1Char(' ') + unit;
}

void AnalyzeOperation::updateStats()
{
    if (m_pIoManager == nullptr)
        return;
    const bool isPpm = m_deviationMode == STDDEV_PPM;
    const StatisticsCalculation::STATISTICS_SUMMARY summary = m_pIoManager->getStatsSummary(isPpm);
    PrimaryOperation* pOperation = activeOperation();
    FormattedReading* pReading = pOperation != nullptr ? pOperation->primaryReading() : nullptr;
    // Nothing is sent without a reading to format with, so the pane keeps the rows it had.
    if (pReading == nullptr)
        return;
    SettingsSummary rows;
    rows.labels = {STR_STATISTICS_MAX, STR_STATISTICS_MIN, STR_STATISTICS_SPAN,
                   STR_STATISTICS_AVERAGE, STR_STATISTICS_STANDARD_DEVIATION, STR_READINGS};
    // Before the first reading, and after a reading that was no number (an
    // overload) until they restart, the statistics hold no value: the span,
    // mean and deviation show none rather than the zeros kept in their place.
    const bool isValid = summary.count > 0 && MeasurementStatus::isNotInfinite(summary.standardDeviation);
    const auto statistic = [&](double value) {
        return pReading->asFormattedStringWithUnits(isValid ? value : MeasurementStatus::scpiNan());
    };
    rows.values[0] = pReading->asFormattedStringWithUnits(summary.maximum);
    rows.values[1] = pReading->asFormattedStringWithUnits(summary.minimum);
    rows.values[2] = statistic(summary.maximum - summary.minimum);
    rows.values[3] = statistic(summary.mean);
    // A deviation in ppm bypasses the reading's formatter, which would add the unit of the
    // measured quantity. An invalid one still goes through it and shows as no value.
    rows.values[4] = isPpm && isValid ? ppmDeviationText(summary.standardDeviation, m_ppmText)
                                      : statistic(summary.standardDeviation);
    rows.values[5] = QString::number(summary.count);
    emit updateStatistics(rows);
}

// Uses the same signal as updateStats but fills just two rows, so a receiver has to accept id 0 in
// the others.
void AnalyzeOperation::setHarmonicsStatistics(double thd, int sampleCount)
{
    SettingsSummary rows;
    rows.labels[0] = STR_TOTAL_HIST_DISTORTION;
    rows.values[0] = QStringLiteral(" %1 %").arg(DisplayNumbers::fixed(thd, 2));
    rows.labels[1] = STR_SAMPLES_IN_FFT;
    rows.values[1] = QLatin1Char(' ') + QString::number(sampleCount);
    emit updateStatistics(rows);
}

double AnalyzeOperation::currentApertureTime() const
{
    if (m_pAcquisitionSettings == nullptr)
        return 0.0;
    PrimaryOperation* pOperation = activeOperation();
    // The automatic modes depend on the resolution of the active operation. Digitizing skips them
    // and takes the set aperture, as does any setting that is neither auto nor auto fast.
    if (!isFunctionDigitize() && pOperation != nullptr) {
        const uint8_t resolution = pOperation->resolutionAsIndex();
        if (m_pAcquisitionSettings->isAuto())
            return m_pAcquisitionSettings->autoApertureTime(resolution);
        if (m_pAcquisitionSettings->isAutoFast())
            return m_pAcquisitionSettings->autoFastApertureTime(resolution);
    }
    return m_pAcquisitionSettings->apertureTime();
}

KeyIndexes AnalyzeOperation::withItem(KeyIndexes const& keyIndex, int item, int value)
{
    KeyIndexes result = keyIndex;
    result.setItem(item);
    result.setValue(value);
    return result;
}

void AnalyzeOperation::onToggleStatisticsSettingsStatus(KeyIndexes const&)
{
    if (isFunctionDigitize())
        m_statisticsSettingsType = SETTINGS;
    else
        m_statisticsSettingsType = m_statisticsSettingsType == STATISTICS ? SETTINGS : STATISTICS;
    emit statisticsSettingsChanged(convertToStringEnum(m_statisticsSettingsType));
}

// Switches between the trend and one other chart: harmonics when digitizing on a 6170A, otherwise
// the histogram. Digitizing without a 6170A gives trend again, which setChartType ignores as no
// change.
void AnalyzeOperation::onToggleChartTypeStatus(KeyIndexes const&)
{
    CHART_TYPE next = CHART_TREND;
    if (isFunctionDigitize()) {
        if (is6170A() && m_chartType == CHART_TREND)
            next = CHART_HARMONICS;
    } else if (m_chartType == CHART_TREND) {
        next = CHART_HISTOGRAM;
    }
    setChartType(next);
}

void AnalyzeOperation::onToggleTrendModeStatus(KeyIndexes const&)
{
    setTrendModeType(m_trendMode == TREND_MODE_ALL ? TREND_MODE_RECENT : TREND_MODE_ALL);
    emit trendMode(convertToStringEnum(m_trendMode));
}

void AnalyzeOperation::onToggleTrendScaleChanged(KeyIndexes const&)
{
    setTrendScaleType(m_trendScale == TREND_SCALE_AUTO ? TREND_SCALE_MANUAL : TREND_SCALE_AUTO);
    emit trendScaleChanged(convertToStringEnum(m_trendScale));
}

void AnalyzeOperation::onToggleTrendXAxisChanged(KeyIndexes const&)
{
    setTrendSetupHorizontalSpanType(m_horizontalSpanType == TREND_SETUP_HORIZONTAL_SPAN_TIME
                                        ? TREND_SETUP_HORIZONTAL_SPAN_READINGS
                                        : TREND_SETUP_HORIZONTAL_SPAN_TIME);
    // Reads the field rather than the requested value: when the time axis is refused for lack of
    // timestamps, the label sent is still the one for readings.
    emit trendXAxisChanged(convertToStringEnum(m_horizontalSpanType));
}

void AnalyzeOperation::onToggleStatisticsDeviation(KeyIndexes const&)
{
    m_deviationMode = m_deviationMode == STDDEV_NORMAL ? STDDEV_PPM : STDDEV_NORMAL;
    emit deviationStatusChanged(convertToStringEnum(m_deviationMode));
}

void AnalyzeOperation::onAutoScalingSelected(KeyIndexes const& keyIndex)
{
    if (isChartTrend())
        setTrendScaleType(TREND_SCALE_AUTO);
    else
        setHistogramType(HISTOGRAM_BIN_AUTO);
    // Item 0 is automatic and item 1 manual; one is marked and the other cleared, the reverse of
    // onManualScalingSelected.
    emit selectionChanged(withItem(keyIndex, 0, 0));
    emit removeSelection(withItem(keyIndex, 1, 1));
}

void AnalyzeOperation::onManualScalingSelected(KeyIndexes const& keyIndex)
{
    if (isChartTrend()) {
        // The chart keeps the range it shows now.
        if (m_trendScale == TREND_SCALE_AUTO)
            fixVerticalRange();
        setTrendScaleType(TREND_SCALE_MANUAL);
    } else {
        setHistogramType(HISTOGRAM_BIN_MANUAL);
    }
    emit selectionChanged(withItem(keyIndex, 1, 1));
    emit removeSelection(withItem(keyIndex, 0, 0));
}

void AnalyzeOperation::onAutoOnceSelected(KeyIndexes const&)
{
    // The range is fitted before the scale turns manual, so the fitted bounds are the ones that
    // stay.
    fixVerticalRange();
    setTrendScaleType(TREND_SCALE_MANUAL);
}

void AnalyzeOperation::onResetVerticalMaxValue(KeyIndexes const&)
{
    // Passes through the normal check, so it is refused while the current minimum is not below the
    // range.
    setVerticalMax(m_rangeValue);
}

void AnalyzeOperation::onResetVerticalMinValue(KeyIndexes const&)
{
    setVerticalMin(verticalLowerBound());
}

INTERNATIONAL_STRING AnalyzeOperation::convertToStringEnum(CHART_TYPE type)
{
    // The cast turns a negative value into a large one, so a single comparison protects both ends
    // of the table.
    return unsigned(type) <= CHART_HARMONICS ? s_chartLabels[type] : INTERNATIONAL_STRING(0);
}

INTERNATIONAL_STRING AnalyzeOperation::convertToStringEnum(STATISTICS_SETTINGS_TYPE type)
{
    return type == STATISTICS ? STR_STATISTICS : STR_SETTINGS;
}

INTERNATIONAL_STRING AnalyzeOperation::convertToStringEnum(TREND_MODE_TYPE mode)
{
    return mode == TREND_MODE_ALL ? STR_SK_MODE_ALL : STR_SK_MODE_RECENT;
}

INTERNATIONAL_STRING AnalyzeOperation::convertToStringEnum(TREND_SCALE_TYPE scale)
{
    return scale == TREND_SCALE_AUTO ? STR_SK_AUTO : STR_SK_MANUAL;
}

INTERNATIONAL_STRING AnalyzeOperation::convertToStringEnum(HISTOGRAM_BIN_TYPE type)
{
    return type == HISTOGRAM_BIN_AUTO ? STR_SK_AUTO : STR_SK_MANUAL;
}

INTERNATIONAL_STRING AnalyzeOperation::convertToStringEnum(TREND_SETUP_HORIZONTAL_SPAN_TYPE type)
{
    return type == TREND_SETUP_HORIZONTAL_SPAN_READINGS ? STR_NUMBER_OF_READINGS : STR_TIME;
}

INTERNATIONAL_STRING AnalyzeOperation::convertToStringEnum(GLOBAL_STATISTICS_STDDEV mode)
{
    return mode == STDDEV_NORMAL ? STR_NORMAL : STR_STANDARD_DEVIATION_PPM;
}

} // namespace Kestrune
