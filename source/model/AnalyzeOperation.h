/*
 * Declares the analyze function, which turns queued readings into chart points and statistics rows
 * and reports them through signals. initialize starts the ticks, setEnabled picks up the settings
 * of the active operation, and updateUserInterface takes its range. enableCharting then lets start
 * and the ticks work on the chart, until disableCharting or setDisabled ends that. The setters
 * returning MRESULT check their argument and leave the old setting in place when they refuse it.
 * The inline setters only store a value and send no signal.
 */
#pragma once

#include "KeyIndexes.h"
#include "MResult.h"
#include "QueuedType.h"
#include "SecondaryOperation.h"
#include "charts/AnalyzeChartAdapter.h"
#include "language/InternationalString.h"
#include "OwnedView.h"

#include <QString>
#include <QTimer>

#include <array>
#include <memory>

namespace Kestrune {

class AcquisitionSettings;
class AnalyzeHistogramBinSetupAdapter;
class AnalyzeTrendSetupAdapter;
class IntValidatorWithPrompt;
class MeasurementIo;
class PrimaryOperation;

// The analyze function: beside the active function it keeps the statistics
// pane and a chart of the readings (trend, histogram, or for digitized
// waveforms the harmonics). Once a second it moves new readings from the
// measurement queue into its chart model. GUI thread.
class AnalyzeOperation : public SecondaryOperation
{
    Q_OBJECT
public:
    // The values index a label table and are checked against CHART_HARMONICS as the highest, so
    // they must stay consecutive from 0. The two-valued enumerations below are checked against 0
    // and 1 in the same way.
    enum CHART_TYPE { CHART_TREND = 0, CHART_HISTOGRAM = 1, CHART_HARMONICS = 2 };
    Q_ENUM(CHART_TYPE)
    enum STATISTICS_SETTINGS_TYPE { STATISTICS = 0, SETTINGS = 1 };
    Q_ENUM(STATISTICS_SETTINGS_TYPE)
    enum TREND_MODE_TYPE { TREND_MODE_ALL = 0, TREND_MODE_RECENT = 1 };
    Q_ENUM(TREND_MODE_TYPE)
    enum TREND_SCALE_TYPE { TREND_SCALE_AUTO = 0, TREND_SCALE_MANUAL = 1 };
    Q_ENUM(TREND_SCALE_TYPE)
    enum HISTOGRAM_BIN_TYPE { HISTOGRAM_BIN_AUTO = 0, HISTOGRAM_BIN_MANUAL = 1 };
    Q_ENUM(HISTOGRAM_BIN_TYPE)
    enum TREND_SETUP_HORIZONTAL_SPAN_TYPE {
        TREND_SETUP_HORIZONTAL_SPAN_READINGS = 0,
        TREND_SETUP_HORIZONTAL_SPAN_TIME = 1
    };
    Q_ENUM(TREND_SETUP_HORIZONTAL_SPAN_TYPE)
    enum GLOBAL_STATISTICS_STDDEV { STDDEV_NORMAL = 0, STDDEV_PPM = 1 };
    Q_ENUM(GLOBAL_STATISTICS_STDDEV)

    // The rows of the statistics pane; rows not filled hold id 0 and no text.
    struct SettingsSummary
    {
        // updateStats fills all six rows and setHarmonicsStatistics the first two; a further
        // statistic needs this raised.
        static constexpr int ROWS = 6;
        std::array<INTERNATIONAL_STRING, ROWS> labels{};
        std::array<QString, ROWS> values;
    };

    static constexpr int UPDATE_INTERVAL_MS = 1000;
    // The most readings one tick moves into the chart.
    static constexpr unsigned READINGS_PER_TICK = 50000;
    // Above this backlog the buffering prompt stays until replaced.
    static constexpr unsigned PERSISTENT_PROMPT_BACKLOG = 100000;

    AnalyzeOperation();
    ~AnalyzeOperation() override;

    // Finds the object through the function manager under SUB_FN_ANALYZE, the same id the
    // constructor hands to the base class.
    static AnalyzeOperation* instance();

    void initialize() override;
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    void setEnabled() override;
    void setDisabled() override;
    void updateUserInterface() override;
    void refreshLanguageDependentText() override;

    // Ignores a value outside the enumeration and a repeat of the current type, so neither sends a
    // signal.
    void setChartType(CHART_TYPE type);
    // Sends trendModeEnumChanged on each accepted call, also when the mode stays the same.
    MRESULT setTrendModeType(TREND_MODE_TYPE mode);
    // Passes the choice to the chart model without a signal; the toggle slot sends
    // trendScaleChanged itself.
    MRESULT setTrendScaleType(TREND_SCALE_TYPE scale);
    MRESULT setHistogramType(HISTOGRAM_BIN_TYPE type);
    MRESULT setTrendSetupHorizontalSpanType(TREND_SETUP_HORIZONTAL_SPAN_TYPE type);
    // Accepts a value above the current minimum and not above the range. To move both bounds
    // upward past the old maximum, raise the maximum first; to move both downward, lower the
    // minimum first.
    MRESULT setVerticalMax(double value);
    MRESULT setVerticalMin(double value);
    void setStatisticsSettingsType(STATISTICS_SETTINGS_TYPE type) { m_statisticsSettingsType = type; }
    // Shows in the pane with the next updateStats, which asks for the summary in the chosen form.
    void setStatisticsDeviation(GLOBAL_STATISTICS_STDDEV mode) { m_deviationMode = mode; }
    // Changes the limits for the vertical bounds at once but does not tell the chart model, as
    // updateUserInterface does.
    void setRangeValue(double value) { m_rangeValue = value; }
    void setStatisticsVisibility(bool visible);

    // Only sets the flag; nothing is drawn until start or the next tick that finds readings.
    void enableCharting() { m_isChartingEnabled = true; }
    void disableCharting();
    // Does nothing unless enableCharting was called before.
    void start();
    void clearDataPoints();
    void resetVertical() { m_chartModel.resetVerticalRange(); }
    void updateCharts();
    void updateStats();
    // Returns true when the chart changed, which includes being emptied by a reset of the queue,
    // and false when there was nothing to take.
    bool readDataFromBuffer();
    void setHarmonicsStatistics(double thd, int sampleCount);
    // Returns 0 until setEnabled has found acquisition settings.
    double currentApertureTime() const;

    CHART_TYPE chartType() const { return m_chartType; }
    bool isChartTrend() const { return m_chartType == CHART_TREND; }
    bool isChartHistogram() const { return m_chartType == CHART_HISTOGRAM; }
    bool isChartHarmonics() const { return m_chartType == CHART_HARMONICS; }
    STATISTICS_SETTINGS_TYPE getStatisticsSettingsType() const { return m_statisticsSettingsType; }
    bool isStatisticsVisible() const { return m_isStatisticsVisible; }
    bool isChartingEnabled() const { return m_isChartingEnabled; }
    TREND_MODE_TYPE getTrendModeType() const { return m_trendMode; }
    TREND_SCALE_TYPE getTrendScaleType() const { return m_trendScale; }
    HISTOGRAM_BIN_TYPE getHistogramBinType() const { return m_histogramBinType; }
    TREND_SETUP_HORIZONTAL_SPAN_TYPE getTrendSetupHorizontalSpanType() const { return m_horizontalSpanType; }
    GLOBAL_STATISTICS_STDDEV getStatisticsDeviation() const { return m_deviationMode; }
    double getRangeValue() const { return m_rangeValue; }
    double getVerticalMin() const { return m_chartModel.getVerticalMin(); }
    double getVerticalMax() const { return m_chartModel.getVerticalMax(); }
    // The least vertical minimum: 0 in the AC functions, else minus the range.
    double verticalLowerBound() const;
    bool isInfinite() const { return m_chartModel.isInfinite(); }
    bool isFunctionDigitize() const;
    bool isAcFunction() const;
    QString currentUnit() const { return m_currentUnit; }
    unsigned readIndex() const { return m_readIndex; }
    double elapsedTime() const { return m_elapsedTime; }
    // Made on first use, with the views (EntryValidators.cpp).
    IntValidatorWithPrompt* inputValidator() const;
    // Points into the chart model held by this object, so it must not be deleted or kept beyond
    // it.
    HistogramBinning* histogramSettings() { return &m_chartModel.getHistogramData(); }
    AnalyzeChartAdapter& getTrendChartModel() { return m_chartModel; }
    // The setup lists, created on first use and owned.
    AnalyzeHistogramBinSetupAdapter* histogramBinSetupModel();
    AnalyzeTrendSetupAdapter* trendSetupModel();
    // The time between ticks; tests shorten it.
    void setUpdateInterval(int milliseconds) { m_updateTimer.setInterval(milliseconds); }

    static INTERNATIONAL_STRING convertToStringEnum(CHART_TYPE type);
    static INTERNATIONAL_STRING convertToStringEnum(STATISTICS_SETTINGS_TYPE type);
    static INTERNATIONAL_STRING convertToStringEnum(TREND_MODE_TYPE mode);
    static INTERNATIONAL_STRING convertToStringEnum(TREND_SCALE_TYPE scale);
    static INTERNATIONAL_STRING convertToStringEnum(HISTOGRAM_BIN_TYPE type);
    static INTERNATIONAL_STRING convertToStringEnum(TREND_SETUP_HORIZONTAL_SPAN_TYPE type);
    // The overloads are chosen by enumeration type, so a plain number needs a cast to the right
    // one.
    static INTERNATIONAL_STRING convertToStringEnum(GLOBAL_STATISTICS_STDDEV mode);
    // How far the chart has come through the queue, in whole percent.
    static unsigned bufferingPercent(unsigned readIndex, unsigned queued);
    // A deviation in ppm as the pane shows it: fewer decimals as it grows.
    static QString ppmDeviationText(double ppm, QString const& unit);

public slots:
    // The toggle and reset slots and onAutoOnceSelected ignore their key index; the automatic and
    // manual selection slots copy it to say which item to mark.
    void onToggleStatisticsSettingsStatus(Kestrune::KeyIndexes const& keyIndex);
    void onToggleChartTypeStatus(Kestrune::KeyIndexes const& keyIndex);
    void onToggleTrendModeStatus(Kestrune::KeyIndexes const& keyIndex);
    void onToggleTrendScaleChanged(Kestrune::KeyIndexes const& keyIndex);
    void onToggleTrendXAxisChanged(Kestrune::KeyIndexes const& keyIndex);
    void onToggleStatisticsDeviation(Kestrune::KeyIndexes const& keyIndex);
    void onAutoScalingSelected(Kestrune::KeyIndexes const& keyIndex);
    void onManualScalingSelected(Kestrune::KeyIndexes const& keyIndex);
    void onAutoOnceSelected(Kestrune::KeyIndexes const& keyIndex);
    void onResetVerticalMaxValue(Kestrune::KeyIndexes const& keyIndex);
    void onResetVerticalMinValue(Kestrune::KeyIndexes const& keyIndex);
    // The tick handler, connected to m_updateTimer by initialize.
    void onUpdateData();

signals:
    // Sent in a pair with removeSelection: after automatic scaling is chosen, this one carries
    // item 0 and the other item 1.
    void selectionChanged(Kestrune::KeyIndexes const& keyIndex);
    void removeSelection(Kestrune::KeyIndexes const& keyIndex);
    void statisticsVisibilityChanged(bool visible);
    void updateStatistics(Kestrune::AnalyzeOperation::SettingsSummary const& data);
    void deviationStatusChanged(INTERNATIONAL_STRING deviation);
    void updateGraph();
    void updateHistogram();
    void updateHarmonics();
    // Carries the enumeration value for code that acts on the type, while chartTypeChanged carries
    // the label id. A change of type sends both; a change of language sends only the label.
    void chartTypeSettingsChanged(Kestrune::AnalyzeOperation::CHART_TYPE chartType);
    void trendModeEnumChanged(Kestrune::AnalyzeOperation::TREND_MODE_TYPE mode);
    void chartTypeChanged(INTERNATIONAL_STRING chartType);
    // The label id for the key, sent by the toggle slot. A call of setTrendModeType from elsewhere
    // sends trendModeEnumChanged alone.
    void trendMode(INTERNATIONAL_STRING trendMode);
    void trendScaleChanged(INTERNATIONAL_STRING scale);
    void trendXAxisChanged(INTERNATIONAL_STRING axisType);
    void statisticsSettingsChanged(INTERNATIONAL_STRING status);
    // Sent when setVerticalMin accepts a value. fixVerticalRange moves the bounds without sending
    // this or verticalMaxChanged.
    void verticalMinChanged();
    void verticalMaxChanged();

private:
    // Fits the vertical bounds to the data within the range; used for automatic scaling, for a
    // one-time fit and when leaving automatic for manual.
    void fixVerticalRange();
    PrimaryOperation* activeOperation() const;
    void postBufferingPrompt(unsigned queued, unsigned pending) const;
    // The key index with its item and value set, for the selection signals.
    static KeyIndexes withItem(KeyIndexes const& keyIndex, int item, int value);

    // May be null, so the methods that use it check first; initialize tries again to fill it.
    MeasurementIo* m_pIoManager;
    // Belongs to the active operation and is replaced, possibly by null, in each setEnabled.
    AcquisitionSettings* m_pAcquisitionSettings = nullptr;
    STATISTICS_SETTINGS_TYPE m_statisticsSettingsType = STATISTICS;
    CHART_TYPE m_chartType = CHART_TREND;
    GLOBAL_STATISTICS_STDDEV m_deviationMode = STDDEV_NORMAL;
    // Sum of the timestamp offsets read so far. Set to zero wherever m_readIndex is, since both
    // describe the same run of points.
    double m_elapsedTime = 0.0;
    // Upper limit of the vertical bounds; its negative is the lower limit outside the AC
    // functions. It is 0 until a range has been taken over.
    double m_rangeValue = 0.0;
    QString m_currentUnit;
    // Counts readings dealt with, not points drawn: when a batch ends early it jumps to the
    // queue's count, past readings that never reached the chart.
    unsigned m_readIndex = 0;
    // Keeps running while the function is disabled; such ticks do nothing because both flags below
    // are then off.
    QTimer m_updateTimer;
    bool m_isChartingEnabled = false;
    TREND_SETUP_HORIZONTAL_SPAN_TYPE m_horizontalSpanType = TREND_SETUP_HORIZONTAL_SPAN_READINGS;
    OwnedView<AnalyzeHistogramBinSetupAdapter> m_pHistogramBinSetupModel;
    OwnedView<AnalyzeTrendSetupAdapter> m_pTrendSetupModel;
    TREND_MODE_TYPE m_trendMode = TREND_MODE_ALL;
    TREND_SCALE_TYPE m_trendScale = TREND_SCALE_AUTO;
    HISTOGRAM_BIN_TYPE m_histogramBinType = HISTOGRAM_BIN_AUTO;
    // Mutable because the const inputValidator() creates the object on first use.
    mutable OwnedView<IntValidatorWithPrompt> m_pInputValidator;
    bool m_isStatisticsVisible = false;
    // Holds the points and the vertical bounds; the bounds are not stored a second time here, and
    // the getters above ask the model.
    AnalyzeChartAdapter m_chartModel;
    QString m_ppmText;
};

} // namespace Kestrune

// Stands outside the namespace and names the type in full. It belongs with the registerQueuedType
// call in the constructor, which names the same type.
KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::AnalyzeOperation::SettingsSummary)
